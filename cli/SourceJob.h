#pragma once
// One source of a run: discovery, then its listing or its extraction, with
// everything it would print kept until the whole of it can be printed.

#include "cli/CliOptions.h"

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace torvane::cli {

class UniqueMovies;

enum ExitStatus { kSuccess = 0, kNothingFound = 1, kError = 2, kNotAllWritten = 3 };

struct SourceOutcome {
    QByteArray out;   // for stdout
    QByteArray err;   // for stderr, whole lines
    int status = kSuccess;
    int movies = 0;       // movies found
    int notWritten = 0;   // movies extract could not write
    bool stopped = false;  // a stop request cut the source short
};

struct SourceJob {
    QString path;
    // The folder to extract into, absolute.
    QString destination;
    // Its last level was named here (beside the source, or one per source
    // under -o), not by the user: it must be a real folder, never a link.
    bool destinationNamedHere = false;
    // One of several sources: "no movie found" goes unsaid (the last line
    // counts them), and a table gets the source's name above it.
    bool inBatch = false;
    // With --unique: the run's first copies, and this source's place in
    // the order they are counted in.
    UniqueMovies *unique = nullptr;
    size_t order = 0;
};

// Runs one source on the calling thread. The core's messages on this thread
// are collected into the outcome rather than printed.
SourceOutcome RunSourceJob(const CliOptions &options, const SourceJob &job);

} // namespace torvane::cli
