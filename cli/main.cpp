// torvane-cli: lists and extracts the Flash movies packed inside
// executables, over the same core as the window.

#include "cli/BatchRun.h"
#include "cli/CliDialogs.h"
#include "cli/CliOptions.h"
#include "cli/SourceJob.h"

#include <QCoreApplication>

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

    CliOptions options;
    QString error;
    int status = kError;
    if (!ParseCliOptions(QCoreApplication::arguments().mid(1), options, error)) {
        PrintError(error);
    } else if (options.command == Command::Help) {
        PrintOut(UsageText());
        status = kSuccess;
    } else if (options.command == Command::Version) {
        PrintOut(QStringLiteral("torvane-cli %1\n").arg(QCoreApplication::applicationVersion()));
        status = kSuccess;
    } else {
        const CliDialogs dialogs;
        status = RunSources(options);
    }
    if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && status == kSuccess) {
        PrintError(QStringLiteral("cannot write the output"));
        status = kError;
    }
    return status;
}
