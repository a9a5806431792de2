#pragma once
// The first three bytes of every container signature searched everywhere
// (each check in ContainerChecks.cpp wants at least these), in groups for
// the sweep (common/SignatureSweep.h): signatures share a group where the
// bytes their nibbles combine into are few. Three bytes rather than two:
// random data spells any given pair every 64 KiB, which stopped the sweep
// hundreds of thousands of times a gigabyte, and three once in 16 MiB. The
// first group is left free for the signatures of a scan that sweeps the
// same bytes along with these (the movie signatures).

#include "common/SignatureSweep.h"

namespace torvane {

// Grouped so that the nibbles of the second and third bytes of a group's
// signatures combine into as few other pairs as can be (38 in all, from 13
// signatures in 7 groups): in random bytes the sweep stops on a block a
// third less often than grouped as they come.
inline constexpr SweepSignature kContainerStarts[] = {
    {"BZh", 1 << 1},          {"MSC", 1 << 1},     {"Rar", 1 << 2},          {"xar", 1 << 2},
    {"\xFD" "7z", 1 << 2},    {"Inn", 1 << 3},     {"\xEF\xBE\xAD", 1 << 3}, {"CD0", 1 << 4},
    {"rDl", 1 << 4},          {"\xD0\xCF\x11", 1 << 5}, {"PK\x05", 1 << 6},  {"ust", 1 << 7},
    {"7z\xBC", 1 << 7}};

} // namespace torvane
