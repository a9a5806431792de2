#pragma once
// A run over all the sources of the command line, several at a time.

#include "cli/CliOptions.h"

namespace torvane::cli {

// Walks the PATHs, works on the sources on `options.jobs` threads and
// prints each source's output whole: in the order given, or with --jsonl in
// the order they finish. Returns the exit status of the run. A termination
// signal stops the work, leaves no temporary file and then ends the process
// as the signal would have.
int RunSources(const CliOptions &options);

} // namespace torvane::cli
