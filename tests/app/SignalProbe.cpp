// A stand-in for the window that asks one of its questions (argv[1]) the
// way the window does, on the window's own dialogs and signal handling, so
// that a test can send it a termination signal while the question is open.
// It prints "shown" once a dialog is on screen, then one line with what the
// question was answered, and, like the window, ends by the signal. Before
// asking it leaves what a run leaves in its temporary folder: a movie and a
// container's private folder.

#include "app/BackgroundImport.h"
#include "app/FolderDialog.h"
#include "app/GuiDialogs.h"
#include "app/TerminationSignals.h"
#include "common/StopRequest.h"
#include "common/TempFiles.h"
#include "containers/BoundedProcess.h"
#include "output/DirectoryCreation.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <cstdio>

using namespace torvane;

namespace {

void Say(const QString &line)
{
    std::fputs(qUtf8Printable(line + u'\n'), stdout);
    std::fflush(stdout);
}

bool AnyDialogShown()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QDialog *>(widget) && widget->isVisible())
            return true;
    }
    return false;
}

void LeaveRunFiles()
{
    QFile movie;
    if (CreateFreeTempFile(QStringLiteral("~tmp"), QStringLiteral("swf"), movie))
        movie.write("FWS");
    const QString container = RunTempFolder().path + QStringLiteral("container-probe/app");
    QDir().mkpath(container);
    QFile copy(container + QStringLiteral("/setup.exe"));
    if (copy.open(QIODevice::WriteOnly))
        copy.write(QByteArray(1 << 16, 'M'));
}

// The answer to the question `kind`, as a line; `argument` is its folder or
// helper.
QString Ask(const QString &kind, const QString &argument)
{
    if (kind == u"yes-no")
        return QString::number(Dialogs().messageBox(QStringLiteral("Go on?"), MB_YESNO | MB_ICONQUESTION));
    if (kind == u"ok-cancel")
        return QString::number(Dialogs().messageBox(QStringLiteral("Go on?"), MB_OKCANCEL));
    if (kind == u"open-file")
        return QStringLiteral("file:") + Dialogs().getOpenFileName(QStringLiteral("*.exe"), QStringLiteral("Exe|*.exe||"),
                                                                   QStringLiteral("exe"));
    if (kind == u"folder") {
        CFolderDialog chooser;
        return QString::number(chooser.DoModal()) + QStringLiteral(" folder:") + chooser.GetFolderPath();
    }
    if (kind == u"create-folder")
        return EnsureDirectory(argument) ? QStringLiteral("created") : QStringLiteral("refused");
    if (kind == u"import") {
        // The work of a long import: a helper that runs until it is stopped.
        ProcessLimits limits;
        limits.maxOutputBytes = 100;
        limits.timeoutMs = 600'000;
        const bool completed = RunImportInBackground(nullptr, argument, [&] {
            RunBoundedProcess(argument, {}, limits);
            while (!StopRequested())
                QThread::msleep(10);
        });
        return completed ? QStringLiteral("completed") : QStringLiteral("cancelled");
    }
    return QStringLiteral("unknown question");
}

} // namespace

int main(int argc, char *argv[])
{
    {
        QApplication application(argc, argv);
        CloseOnTerminationSignals();
        GuiDialogs dialogs;
        SetUserDialogs(&dialogs);
        LeaveRunFiles();
        QTimer watch;
        bool announced = false;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!announced && AnyDialogShown()) {
                announced = true;
                Say(QStringLiteral("shown"));
            }
        });
        watch.start(20);
        const QString kind = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
        const QString argument = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
        Say(QStringLiteral("answer ") + Ask(kind, argument));
        SetUserDialogs(nullptr);
    }
    EndByCaughtSignal();
    return 0;
}
