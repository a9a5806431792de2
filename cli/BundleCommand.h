#pragma once
// torvane-cli bundle: one movie of one source, with the files it needs, as
// a Ruffle bundle.

#include "cli/CliOptions.h"

namespace torvane::cli {

// Runs the bundle command; returns the exit status.
int RunBundle(const CliOptions &options);

// Where the bundle of movie `movie` of `source` goes unless -o says: beside
// the source, named after it ("game.exe" gives "game.ruf", its movie 2
// "game[2].ruf").
QString DefaultBundlePath(const QString &source, int movie);

} // namespace torvane::cli
