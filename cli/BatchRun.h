#pragma once
// A run over all the sources of the command line, several at a time.

#include "cli/CliOptions.h"

namespace torvane::cli {

// Walks the PATHs, works on the sources on `options.jobs` threads and
// prints each source's output whole: in the order given, or with --jsonl in
// the order they finish. Returns the exit status of the run. A stop request
// (a termination signal, see TempFileCleanup) stops the work; each source
// throws its findings away and nothing more is printed.
int RunSources(const CliOptions &options);

} // namespace torvane::cli
