// Torvane: lists the SWF movies packed in an executable, previews them and
// copies the ticked ones into a folder.

#include "app/GuiDialogs.h"
#include "app/ShockwaveFlash.h"
#include "app/TerminationSignals.h"
#include "app/TorvaneApp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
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
