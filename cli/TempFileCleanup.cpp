#include "cli/TempFileCleanup.h"

#include <QFile>

#include <string>
#include <vector>

#include <unistd.h>

namespace torvane::cli {

namespace {

constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// The handler only reads these; they change only while the signals are
// blocked, so it never sees them half updated.
std::vector<std::string> g_paths;

extern "C" void RemoveTempFilesAndDie(int signalNumber)
{
    for (const std::string &path : g_paths)
        ::unlink(path.c_str());
    // End the way the signal would have, so the caller sees what happened.
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

sigset_t TerminationSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signalNumber : kTerminationSignals)
        sigaddset(&set, signalNumber);
    return set;
}

} // namespace

TempFileCleanup::TempFileCleanup(MovieList &movies) : m_movies(movies)
{
    struct sigaction action {};
    action.sa_handler = RemoveTempFilesAndDie;
    action.sa_mask = TerminationSignalSet();
    for (int signalNumber : kTerminationSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

TempFileCleanup::~TempFileCleanup()
{
    const sigset_t set = TerminationSignalSet();
    sigset_t previous;
    ::sigprocmask(SIG_BLOCK, &set, &previous);
    ClearMovieList(&m_movies);
    g_paths.clear();
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void TempFileCleanup::recordPaths()
{
    g_paths.clear();
    for (const embed_headinf &movie : m_movies)
        g_paths.push_back(QFile::encodeName(movie.temp_path).toStdString());
}

TempFileCleanup::Critical::Critical(TempFileCleanup &cleanup) : m_cleanup(cleanup)
{
    const sigset_t set = TerminationSignalSet();
    ::sigprocmask(SIG_BLOCK, &set, &m_previous);
}

TempFileCleanup::Critical::~Critical()
{
    m_cleanup.recordPaths();
    ::sigprocmask(SIG_SETMASK, &m_previous, nullptr);
}

} // namespace torvane::cli
