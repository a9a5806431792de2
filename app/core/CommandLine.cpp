/*
 * Turns the program's arguments into a source path or a request to print, working without an
 * application object so that main can answer help and version requests before it needs a display.
 */
#include "app/core/CommandLine.h"

#include <QFileInfo>

namespace torvane {

QString SourcePathFromArguments(const QStringList &arguments)
{
    // The whole list is scanned before the path is taken, so an option after the path voids it
    // too: "a.exe -x" gives an empty path.
    for (const QString &argument : arguments) {
        if (argument.startsWith(QLatin1Char('-')))
            return {};
    }
    if (arguments.isEmpty())
        return {};
    QString path = arguments.first();
    // With /work as the current folder, "my%x20game.exe" ends up as "/work/my game.exe"; arguments
    // after the first are ignored.
    path.replace(QStringLiteral("%x20"), QStringLiteral(" "));
    // Made absolute now: later steps (the proposed destination, the folder
    // creation) take a path relative to nothing in particular as an error.
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

StartRequest StartRequestOf(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("-h") || argument == QLatin1String("--help"))
            return StartRequest::Help;
        if (argument == QLatin1String("--version"))
            return StartRequest::Version;
    }
    return StartRequest::Window;
}

QString UsageText()
{
    return QStringLiteral(
        "Usage: torvane [FILE | FOLDER]\n"
        "Opens a window that lists the Flash movies (SWF files) found in FILE, or in\n"
        "every file inside FOLDER, previews the selected one and copies the ticked\n"
        "ones into a folder. A path in which \"%x20\" stands for each space is read\n"
        "with spaces; any other argument starting with \"-\" opens the window empty.\n"
        "\n"
        "  -h, --help     print this help and exit\n"
        "      --version  print the version and exit\n"
        "\n"
        "Without a display, torvane-cli does the same work: torvane-cli --help.\n");
}

} // namespace torvane
