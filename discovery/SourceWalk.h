#pragma once
// Turns the paths a user names (on a command line, by a drop) into the
// sources to search: files as given, folders walked for every file inside.

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace torvane {

struct WalkedSource {
    QString path;      // as given, or the folder as given joined with the rest
    int64_t size = 0;  // bytes, for the progress line
};

struct WalkProblem {
    QString path;
    int error = 0;  // errno value
};

struct Walk {
    QList<WalkedSource> sources;
    QList<WalkProblem> problems;  // unreadable folders and files, missing paths
    bool folderGiven = false;
};

// Each path given that is no folder is a source (a missing one is a
// problem). A folder is walked recursively, names in sorted order: regular
// files are sources; symbolic links inside it are not followed, so the walk
// never leaves it nor loops; entries it cannot read are problems. The cache
// folders an Internet Explorer cache index beside them names are read
// through the index (with each file's address), not walked.
Walk WalkSources(const QStringList &paths);

} // namespace torvane
