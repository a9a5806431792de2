#include "app/TorvaneApp.h"

#include "app/TorvaneDlg.h"
#include "app/core/CommandLine.h"
#include "app/core/ProfileName.h"
#include "common/ProgramFolder.h"
#include "common/UserDialogs.h"
#include "i18n/LangManager.h"
#include "i18n/LanguageSelection.h"
#include "i18n/ProfileSettings.h"

#include <QCoreApplication>

namespace torvane {

QString CTorvaneApp::PrepareStartUp(const QStringList &arguments)
{
    SetProfileName(BuildProfileName(ProgramFolder()));
    // The first translation creates the language manager with the stored
    // language, so the profile must be in place before it. Chosen from the
    // system later, a language leaves this title in English.
    SetApplicationName(TranslateString(QString::fromUtf16(kApplicationTitle)));
    const QString openPath = SourcePathFromArguments(arguments);
    ApplyLanguageAtStartup();
    return openPath;
}

bool CTorvaneApp::InitInstance()
{
    const QString openPath = PrepareStartUp(QCoreApplication::arguments().mid(1));
    CTorvaneDlg dialog;
    dialog.m_strOpenPath = openPath;
    dialog.OnInitDialog();
    dialog.exec();
    // However the loop ended (a close request, Escape, or a termination
    // signal ending every loop), the window's temporary files go with it.
    dialog.OnClose();
    return false;
}

int CTorvaneApp::ExitInstance()
{
    DestroyLangManager();
    return 0;
}

} // namespace torvane
