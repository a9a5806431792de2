#pragma once
// The test process's peak resident size, for tests that show hostile input
// is turned away without taking memory.

#include <cstdint>

namespace torvane::test {

// Resets the peak resident size the kernel keeps for this process; false
// where the kernel does not allow it.
bool ResetPeakResidentSize();

// Peak resident size since the last reset, in bytes (VmHWM); -1 if unknown.
int64_t PeakResidentSize();

// The largest peak resident size among the child processes this process
// has waited for (and theirs, where they waited), in bytes.
int64_t PeakChildResidentSize();

} // namespace torvane::test
