#pragma once
// Makes sure the temporary movie files go before the process ends: on a
// normal return, on an error, and on SIGINT, SIGTERM, SIGHUP or SIGPIPE.

#include "movies/MovieRecord.h"

#include <signal.h>

namespace torvane::cli {

// Owns the movie list's temporary files for its lifetime. While a Critical
// section is open the termination signals wait, so that no temporary file
// appears unrecorded and no copy is cut off halfway; a signal that arrives
// outside one (or waited in one) deletes the recorded files and then ends
// the process as the signal would have.
class TempFileCleanup {
public:
    explicit TempFileCleanup(MovieList &movies);
    ~TempFileCleanup();
    TempFileCleanup(const TempFileCleanup &) = delete;
    TempFileCleanup &operator=(const TempFileCleanup &) = delete;

    // Blocks the termination signals; on leaving, records the list's current
    // files for the signal handler, then lets waiting signals in.
    class Critical {
    public:
        explicit Critical(TempFileCleanup &cleanup);
        ~Critical();
        Critical(const Critical &) = delete;
        Critical &operator=(const Critical &) = delete;

    private:
        TempFileCleanup &m_cleanup;
        sigset_t m_previous;
    };

private:
    void recordPaths();

    MovieList &m_movies;
};

} // namespace torvane::cli
