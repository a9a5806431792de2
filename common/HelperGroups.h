#pragma once
// The process groups of the helper programs running for this run, so that
// a front end ending the process (a second signal, a stop the work does not
// notice in time) takes every helper and its children with it instead of
// leaving them writing into a folder nobody will read.

#include <sys/types.h>

namespace torvane {

// Remembers the group `leader` heads (its pid) until ForgetHelperGroup. The
// leader must stay unreaped meanwhile, so that its pid, and with it the
// group's id, cannot be given to another process.
void RememberHelperGroup(pid_t leader);
void ForgetHelperGroup(pid_t leader);

// Sends SIGKILL to every remembered group. Async-signal-safe: a signal
// handler may call it, and does before removing the run's temporary folder.
void KillHelperGroups();

} // namespace torvane
