#include "cli/TempFileCleanup.h"

#include "common/EndAsSignalled.h"
#include "common/HelperGroups.h"
#include "common/StopRequest.h"
#include "common/TempFiles.h"

#include <atomic>

#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

namespace torvane::cli {

namespace {

constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGPIPE};
// How long the work may take to notice a stop before the handler ends it.
constexpr suseconds_t kGraceMicroseconds = 500'000;

std::atomic<int> g_stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void EndNow(int)
{
    // Helpers first: one still running would write on into the folder.
    KillHelperGroups();
    RemoveRunTempFolder();
    EndAsSignalled(g_stopSignal.load());
}

extern "C" void OnTerminationSignal(int signalNumber)
{
    int none = 0;
    if (!g_stopSignal.compare_exchange_strong(none, signalNumber)) {
        EndNow(signalNumber);
        return;
    }
    RequestStop();
    // Work that does not check the request in time is ended by the clock.
    itimerval grace{};
    grace.it_value.tv_usec = kGraceMicroseconds;
    ::setitimer(ITIMER_REAL, &grace, nullptr);
}

void Install(int signalNumber, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(signalNumber, &action, nullptr);
}

} // namespace

TempFileCleanup::TempFileCleanup()
{
    ClearStopRequest();
    Install(SIGALRM, EndNow);
    for (int signalNumber : kTerminationSignals)
        Install(signalNumber, OnTerminationSignal);
}

TempFileCleanup::~TempFileCleanup()
{
    RemoveRunTempFolder();
}

sigset_t HandledSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGALRM);
    for (int signalNumber : kTerminationSignals)
        sigaddset(&set, signalNumber);
    return set;
}

int StopSignal()
{
    return g_stopSignal.load();
}

} // namespace torvane::cli
