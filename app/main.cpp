// Torvane: lists the SWF movies packed in an executable, previews them and
// copies the ticked ones into a folder.

#include "app/GuiDialogs.h"
#include "app/ShockwaveFlash.h"
#include "app/TorvaneApp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // Loads the player hidden now, so the first selection plays at once.
    torvane::CShockwaveflash1::WarmUp();
    torvane::GuiDialogs dialogs;
    torvane::SetUserDialogs(&dialogs);
    torvane::CTorvaneApp app;
    app.InitInstance();
    const int exitCode = app.ExitInstance();
    torvane::SetUserDialogs(nullptr);
    return exitCode;
}
