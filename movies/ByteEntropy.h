#pragma once
// How random bytes look: what tells packed or encrypted data from the
// plain data a movie usually carries.

#include <cstdint>

namespace torvane {

// Shannon entropy in bits per byte (0 to 8) of the first `sample` bytes
// at `data` (all of them when fewer).
double ByteEntropy(const uint8_t *data, int64_t length, int64_t sample = int64_t{1} << 16);

} // namespace torvane
