#pragma once
// The first two bytes of every container signature searched everywhere, in
// groups for the sweep (common/SignatureSweep.h): signatures share a group
// only where the bytes their nibbles combine into are rare. The first
// group is left free for the signatures of a scan that sweeps the same
// bytes along with these (the movie signatures).

#include "common/SignatureSweep.h"

namespace torvane {

inline constexpr SweepSignature kContainerPairs[] = {
    {"PK", 1 << 3}, {"Ra", 1 << 1}, {"MS", 1 << 2}, {"In", 1 << 2}, {"rD", 1 << 3}, {"CD", 1 << 3},
    {"7z", 1 << 4}, {"BZ", 1 << 4}, {"us", 1 << 5}, {"\xEF\xBE", 1 << 6}, {"\xD0\xCF", 1 << 6},
    {"\xFD" "7", 1 << 6}, {"xa", 1 << 7}};

} // namespace torvane
