#include "cli/CliOptions.h"

namespace torvane::cli {

namespace {

bool Fail(QString &error, const QString &reason)
{
    error = reason;
    return false;
}

} // namespace

bool ParseCliOptions(const QStringList &args, CliOptions &options, QString &error)
{
    options = CliOptions{};
    if (args.isEmpty())
        return Fail(error, QStringLiteral("no command given (try --help)"));

    const QString &first = args.first();
    if (first == u"--help" || first == u"-h") {
        options.command = Command::Help;
        return true;
    }
    if (first == u"--version") {
        options.command = Command::Version;
        return true;
    }
    if (first == u"list")
        options.command = Command::List;
    else if (first == u"extract")
        options.command = Command::Extract;
    else
        return Fail(error, QStringLiteral("unknown command \"%1\" (try --help)").arg(first));

    bool sourceGiven = false;
    bool outputGiven = false;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (!optionsEnded && (arg == u"--help" || arg == u"-h")) {
            options = CliOptions{};
            return true;
        }
        if (!optionsEnded && arg == u"--") {
            optionsEnded = true;
        } else if (!optionsEnded && options.command == Command::List && arg == u"--json") {
            options.json = true;
        } else if (!optionsEnded && options.command == Command::Extract &&
                   (arg == u"-o" || arg == u"--output")) {
            if (outputGiven)
                return Fail(error, QStringLiteral("%1 given twice").arg(arg));
            if (i + 1 == args.size() || args[i + 1].isEmpty())
                return Fail(error, QStringLiteral("%1 needs a folder").arg(arg));
            options.outputDir = args[++i];
            outputGiven = true;
        } else if (!optionsEnded && arg.startsWith(u'-') && arg.size() > 1) {
            return Fail(error, QStringLiteral("unknown option \"%1\" (try --help)").arg(arg));
        } else {
            if (sourceGiven)
                return Fail(error, QStringLiteral("more than one FILE given"));
            options.source = arg;
            sourceGiven = true;
        }
    }
    if (!sourceGiven || options.source.isEmpty())
        return Fail(error, QStringLiteral("no FILE given (try --help)"));
    return true;
}

QString UsageText()
{
    return QStringLiteral(
        "Usage: torvane-cli list FILE [--json]\n"
        "       torvane-cli extract FILE [-o DIR]\n"
        "       torvane-cli --help | --version\n"
        "\n"
        "Finds the Flash movies (SWF) packed inside an executable: a projector with\n"
        "movies appended, or a self-extracting RAR archive.\n"
        "\n"
        "  list FILE          one row per movie: index, name, offset, signature,\n"
        "                     version, length, compression, frame size, rate, frames\n"
        "    --json           the same as one JSON object\n"
        "  extract FILE       copies every movie under its list name, NAME[N].swf,\n"
        "                     into the folder FILE without its extension; a file that\n"
        "                     already exists is never replaced\n"
        "    -o, --output DIR copies into DIR instead (created when missing)\n"
        "\n"
        "Exit status: 0 success, 1 no movie found, 2 bad usage or an error,\n"
        "3 some movies were not written.\n");
}

} // namespace torvane::cli
