/*
 * Turns the argument list into CliOptions in one pass from left to right. The first argument fixes
 * the command, and that decides which options the loop accepts; what is not an option is collected
 * as a source. Rules that involve several arguments are checked after the loop, because options
 * and paths may come in any order. The first fault found ends the parse with its reason in the
 * error string, and the options may then be partly filled.
 */
#include "cli/CliOptions.h"

#include "cli/NameEscaping.h"

namespace torvane::cli {

namespace {

// Returns false so that a caller can set the reason and leave in one statement.
bool Fail(QString &error, const QString &reason)
{
    error = reason;
    return false;
}

// The number after the option at `i` into `value` (moving `i` past it):
// given once, at least `least`.
bool TakeNumber(const QStringList &args, qsizetype &i, int least, const QString &need, bool &given, int &value,
                QString &error)
{
    const QString &arg = args[i];
    bool number = false;
    // The flag stays false when no argument follows, when it is not a whole number and when it
    // does not fit an int, so all three end in the same message.
    const int read = i + 1 < args.size() ? args[i + 1].toInt(&number) : 0;
    // Tested before the value, so "-j 2 -j x" is told as given twice and not as a bad number.
    if (given)
        return Fail(error, QStringLiteral("%1 given twice").arg(arg));
    // With least 1, "-j 0" gives "-j needs a number of at least 1"; a negative number reads as a
    // number and fails on the same test.
    if (!number || read < least)
        return Fail(error, QStringLiteral("%1 needs %2").arg(arg, need));
    // The value, the flag and the position change only once the checks have passed. Moving the
    // position keeps the loop from taking the number for a PATH.
    value = read;
    given = true;
    ++i;
    return true;
}

} // namespace

bool ParseCliOptions(const QStringList &args, CliOptions &options, QString &error)
{
    // Starts from the defaults, so nothing from an earlier parse stays in the caller's object.
    options = CliOptions{};
    if (args.isEmpty())
        return Fail(error, QStringLiteral("no command given (try --help)"));

    // As the first argument, help and version end the parse at once and whatever follows is
    // ignored. --version is known only here; after a command it is an unknown option.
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
    else if (first == u"bundle")
        options.command = Command::Bundle;
    else
        return Fail(error, QStringLiteral("unknown command %1 (try --help)").arg(QuotedName(first)));

    // Separate flags are needed because a value cannot tell whether it was given: "--movie 0"
    // equals the default. Plain switches such as --unique have none and may be repeated.
    bool outputGiven = false;
    bool jobsGiven = false;
    bool movieGiven = false;
    bool optionsEnded = false;
    // Each branch tests the option together with the commands that know it. With another command
    // the argument falls through to the unknown-option branch, as -o does after list. A new option
    // must be tested before that branch.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (!optionsEnded && (arg == u"--help" || arg == u"-h")) {
            // The reset drops the command and what was read so far, leaving the default,
            // Command::Help. Help thus wins over later mistakes, but an earlier one has already
            // ended the parse.
            options = CliOptions{};
            return true;
        }
        if (!optionsEnded && arg == u"--") {
            // From here on each argument is a PATH, even one that starts with a dash or a second
            // "--".
            optionsEnded = true;
        } else if (!optionsEnded && options.command == Command::List && arg == u"--json") {
            options.json = true;
        } else if (!optionsEnded && options.command == Command::List && arg == u"--jsonl") {
            options.jsonl = true;
        } else if (!optionsEnded && options.command != Command::Bundle && arg == u"--unique") {
            options.unique = true;
        } else if (!optionsEnded && options.command == Command::Extract && arg == u"--by-url") {
            options.byUrl = true;
        } else if (!optionsEnded && options.command == Command::Bundle && arg == u"--movie") {
            if (!TakeNumber(args, i, 0, QStringLiteral("a movie's index in the list"), movieGiven, options.movie, error))
                return false;
        } else if (!optionsEnded && options.command != Command::Bundle && (arg == u"-j" || arg == u"--jobs")) {
            if (!TakeNumber(args, i, 1, QStringLiteral("a number of at least 1"), jobsGiven, options.jobs, error))
                return false;
        } else if (!optionsEnded && options.command != Command::List && (arg == u"-o" || arg == u"--output")) {
            // The option names a file for bundle and a folder for extract, and the two share one
            // given flag since a run has one command.
            const bool bundle = options.command == Command::Bundle;
            if (outputGiven)
                return Fail(error, QStringLiteral("%1 given twice").arg(arg));
            // The next argument is taken as it stands, even with a leading dash: "-o --help" names
            // a folder called --help. An empty one is refused because an empty string in
            // CliOptions means not given.
            if (i + 1 == args.size() || args[i + 1].isEmpty())
                return Fail(error, QStringLiteral("%1 needs %2").arg(arg, bundle ? QStringLiteral("a file") : QStringLiteral("a folder")));
            (bundle ? options.bundleFile : options.outputDir) = args[++i];
            outputGiven = true;
        } else if (!optionsEnded && arg.startsWith(u'-') && arg.size() > 1) {
            // A lone "-" is not an option, as the size test lets it through to the sources.
            return Fail(error, QStringLiteral("unknown option %1 (try --help)").arg(QuotedName(arg)));
        } else {
            // Reached by paths and, once options have ended, by everything else. An empty
            // argument, such as an unset shell variable in quotes, is refused here.
            if (arg.isEmpty())
                return Fail(error, QStringLiteral("an empty PATH given"));
            options.sources.append(arg);
        }
    }
    if (options.sources.isEmpty())
        return Fail(error, QStringLiteral("no PATH given (try --help)"));
    // RunBundle reads only the first source, so further ones are refused instead of being dropped
    // silently.
    if (options.command == Command::Bundle && options.sources.size() > 1)
        return Fail(error, QStringLiteral("bundle takes one SOURCE"));
    if (options.json && options.jsonl)
        return Fail(error, QStringLiteral("--json and --jsonl cannot be combined"));
    return true;
}

// The options, defaults and exit statuses are written out by hand, so a change to ParseCliOptions
// or to the commands must be repeated here. Spaces align the columns, and a longer option name
// moves its description.
QString UsageText()
{
    return QStringLiteral(
        "Usage: torvane-cli list PATH... [--json | --jsonl] [--unique] [-j N]\n"
        "       torvane-cli extract PATH... [-o DIR] [--unique] [--by-url] [-j N]\n"
        "       torvane-cli bundle SOURCE [--movie N] [-o FILE.ruf]\n"
        "       torvane-cli --help | --version\n"
        "\n"
        "Finds the Flash movies (SWF) packed inside executables: a projector with\n"
        "movies appended, a self-extracting RAR archive, a disk image. Each PATH is\n"
        "a file or a folder, whose files are all searched (symbolic links inside\n"
        "it are not followed).\n"
        "\n"
        "  list PATH...       one row per movie: index, name, offset, signature,\n"
        "                     version, length, compression, frame size, rate, frames,\n"
        "                     and the address a movie was served from, where known\n"
        "    --json           one JSON object per source, in the order given\n"
        "    --jsonl          one JSON object per source on one line each, printed\n"
        "                     as soon as that source is done\n"
        "  extract PATH...    copies every movie under its list name, NAME[N].swf,\n"
        "                     into the folder FILE without its extension; a file that\n"
        "                     already exists is never replaced\n"
        "    -o, --output DIR copies into DIR instead (created when missing); with\n"
        "                     several sources into DIR/NAME for each\n"
        "    --unique         a movie whose body was met before in the run (in the\n"
        "                     order the sources are given) is marked as a duplicate\n"
        "                     of the first and not extracted again\n"
        "    --by-url         a movie whose address is known (a saved web page's,\n"
        "                     a mail's) goes to HOST/PATH inside the folder, the\n"
        "                     others as without it; a repeated address is numbered\n"
        "                     (NAME (2).swf), an unsafe one (\"..\", control\n"
        "                     characters, over-long names) is not followed\n"
        "  bundle SOURCE      writes a Ruffle bundle (.ruf) of one movie with every\n"
        "                     file it needs that was found beside it\n"
        "    --movie N        the movie's index in the list (default 0)\n"
        "    -o, --output FILE the bundle to write (default: SOURCE without its\n"
        "                     extension, .ruf); an existing file is never replaced\n"
        "  -j, --jobs N       works on N sources at a time (default: one per core)\n"
        "\n"
        "On a terminal a progress line shows on stderr while the sources are read.\n"
        "With several sources the last line on stderr counts sources, movies and\n"
        "errors.\n"
        "\n"
        "Exit status: 0 success, 1 no movie found anywhere, 2 bad usage or an error\n"
        "on some source, 3 some movies were not written.\n");
}

} // namespace torvane::cli
