#pragma once
// Makes sure the temporary movie files go before the process ends: on a
// normal return, on an error, and on SIGINT, SIGTERM, SIGHUP, SIGQUIT,
// SIGUSR1 or SIGPIPE, at whatever point the signal arrives.

#include <signal.h>

namespace torvane::cli {

// Owns the run's temporary folder for its lifetime: removes it when it
// ends. A termination signal asks the core to stop (RequestStop): the long
// loops return early, each source throws its movies away, the caller sees
// StopSignal() and ends through EndAsSignalled() (common/EndAsSignalled.h) once this is gone. Should
// the work not return within half a second, the handler ends every
// helper's process group, removes the run's temporary folder itself and
// ends the process; a second signal does the same at once.
class TempFileCleanup {
public:
    TempFileCleanup();
    ~TempFileCleanup();
    TempFileCleanup(const TempFileCleanup &) = delete;
    TempFileCleanup &operator=(const TempFileCleanup &) = delete;
};

// The signals TempFileCleanup handles, its clock's included: threads that
// work for the run start with them blocked, so the handler runs on the
// thread that waits for them.
sigset_t HandledSignals();

// The signal that asked the run to stop, or 0.
int StopSignal();

} // namespace torvane::cli
