#pragma once
// What the command line of torvane-cli asks for.

#include <QString>
#include <QStringList>

namespace torvane::cli {

enum class Command { Help, Version, List, Extract, Bundle };

struct CliOptions {
    Command command = Command::Help;
    QStringList sources;  // each PATH, as given: a file or a folder
    bool json = false;    // list --json
    bool jsonl = false;   // list --jsonl
    int jobs = 0;         // --jobs N; 0: one per core
    QString outputDir;    // extract -o DIR, as given; empty when not given
    bool unique = false;  // list/extract --unique
    bool byUrl = false;   // extract --by-url
    int movie = 0;        // bundle --movie N
    QString bundleFile;   // bundle -o FILE.ruf, as given; empty when not given
};

// Parses the arguments after the program name. On bad usage returns false
// with a one-line reason in `error`.
bool ParseCliOptions(const QStringList &args, CliOptions &options, QString &error);

// The --help text.
QString UsageText();

} // namespace torvane::cli
