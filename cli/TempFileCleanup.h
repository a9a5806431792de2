#pragma once
// Makes sure the temporary movie files go before the process ends: on a
// normal return, on an error, and on SIGINT, SIGTERM, SIGHUP, SIGQUIT,
// SIGUSR1 or SIGPIPE, at whatever point the signal arrives.

#include "movies/MovieRecord.h"

namespace torvane::cli {

// Owns the movie list's temporary files for its lifetime. A termination
// signal asks the core to stop (RequestStop): the long loops return early,
// the caller sees StopSignal() and ends through EndAsSignalled(). Should the
// work not return within half a second, the handler removes the run's
// temporary folder itself and ends the process; a second signal does the
// same at once.
class TempFileCleanup {
public:
    explicit TempFileCleanup(MovieList &movies);
    ~TempFileCleanup();
    TempFileCleanup(const TempFileCleanup &) = delete;
    TempFileCleanup &operator=(const TempFileCleanup &) = delete;

private:
    MovieList &m_movies;
};

// The signal that asked the run to stop, or 0.
int StopSignal();
// Ends the process the way `signalNumber` would have by default, so the
// caller sees what happened. The temporary files must be gone by now.
[[noreturn]] void EndAsSignalled(int signalNumber);

} // namespace torvane::cli
