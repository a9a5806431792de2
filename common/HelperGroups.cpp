#include "common/HelperGroups.h"

#include <atomic>
#include <csignal>

namespace torvane {

namespace {

// More helpers than workers never run at once; a helper that finds no free
// slot still ends with its run, only not from a signal handler.
constexpr int kSlots = 256;
std::atomic<pid_t> g_groups[kSlots];
static_assert(std::atomic<pid_t>::is_always_lock_free);

} // namespace

void RememberHelperGroup(pid_t leader)
{
    for (std::atomic<pid_t> &slot : g_groups) {
        pid_t free = 0;
        if (slot.compare_exchange_strong(free, leader))
            return;
    }
}

void ForgetHelperGroup(pid_t leader)
{
    for (std::atomic<pid_t> &slot : g_groups) {
        pid_t expected = leader;
        if (slot.compare_exchange_strong(expected, 0))
            return;
    }
}

void KillHelperGroups()
{
    for (std::atomic<pid_t> &slot : g_groups) {
        if (const pid_t leader = slot.load(); leader > 0)
            ::kill(-leader, SIGKILL);
    }
}

} // namespace torvane
