/*
 * Resets the action before unblocking, so a signal already pending meets the default action, not
 * the old handler.
 */
#include "common/EndAsSignalled.h"

#include <signal.h>
#include <unistd.h>

namespace torvane {

void EndAsSignalled(int signalNumber)
{
    ::signal(signalNumber, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signalNumber);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signalNumber);
    ::_exit(128 + signalNumber);
}

} // namespace torvane
