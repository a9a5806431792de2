#pragma once
// Ending the process the way a signal would have by default, after its
// handler did the cleaning up: the parent then sees "killed by SIGTERM",
// not an exit status that hides it.

namespace torvane {

// Restores the default action of `signalNumber`, unblocks it and raises
// it; a signal whose default is to be ignored ends the process with
// 128 + the signal's number instead. Safe in a signal handler.
[[noreturn]] void EndAsSignalled(int signalNumber);

} // namespace torvane
