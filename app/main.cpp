// Torvane: lists the SWF movies packed in an executable, previews them and
// copies the ticked ones into a folder.

#include "app/GuiDialogs.h"
#include "app/ShockwaveFlash.h"
#include "app/TerminationSignals.h"
#include "app/TorvaneApp.h"
#include "app/core/CommandLine.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Answered before the application object, which needs a display.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    switch (torvane::StartRequestOf(arguments)) {
    case torvane::StartRequest::Help:
        std::fputs(qUtf8Printable(torvane::UsageText()), stdout);
        return 0;
    case torvane::StartRequest::Version:
        std::printf("torvane %s\n", TORVANE_VERSION);
        return 0;
    case torvane::StartRequest::Window:
        break;
    }

    int exitCode = 0;
    {
        QApplication application(argc, argv);
        // Loads the player hidden now, so the first selection plays at once.
        torvane::CShockwaveflash1::WarmUp();
        torvane::CloseOnTerminationSignals();
        torvane::GuiDialogs dialogs;
        torvane::SetUserDialogs(&dialogs);
        torvane::CTorvaneApp app;
        app.InitInstance();
        exitCode = app.ExitInstance();
        torvane::SetUserDialogs(nullptr);
    }
    // The player has shut down with the application object by now.
    torvane::EndByCaughtSignal();
    return exitCode;
}
