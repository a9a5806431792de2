// torvane-cli: lists and extracts the Flash movies packed inside
// executables, over the same core as the window.

#include "cli/BatchRun.h"
#include "cli/BundleCommand.h"
#include "cli/CliDialogs.h"
#include "cli/CliOptions.h"
#include "cli/SourceJob.h"
#include "cli/TempFileCleanup.h"
#include "common/EndAsSignalled.h"
#include "common/PathBytes.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace torvane::cli {
namespace {

void PrintOut(const QString &text)
{
    std::fputs(qUtf8Printable(text), stdout);
}

} // namespace
} // namespace torvane::cli

int main(int argc, char *argv[])
{
    using namespace torvane::cli;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(TORVANE_VERSION));

    // Taken from argv, not QCoreApplication::arguments(): a file name that
    // is not UTF-8 must reach open() with the bytes it was given.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(torvane::PathFromBytes(QByteArray(argv[i])));
    CliOptions options;
    QString error;
    int status = kError;
    if (!ParseCliOptions(arguments, options, error)) {
        PrintError(error);
    } else if (options.command == Command::Help) {
        PrintOut(UsageText());
        status = kSuccess;
    } else if (options.command == Command::Version) {
        PrintOut(QStringLiteral("torvane-cli %1\n").arg(QCoreApplication::applicationVersion()));
        status = kSuccess;
    } else {
        // Absolute before anything else, as the window does: the listing, the
        // messages and the destinations all name the files from here.
        for (QString &source : options.sources)
            source = QFileInfo(source).absoluteFilePath();
        const TempFileCleanup cleanup;
        const CliDialogs dialogs;
        status = options.command == Command::Bundle ? RunBundle(options) : RunSources(options);
    }
    if (const int signalNumber = StopSignal()) {
        std::fflush(stdout);
        torvane::EndAsSignalled(signalNumber);
    }
    if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && status == kSuccess) {
        PrintError(QStringLiteral("cannot write the output"));
        status = kError;
    }
    return status;
}
