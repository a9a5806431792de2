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

inline constexpr SweepSignature kContainerStarts[] = {
    {"PK\x05", 1 << 1},       {"BZh", 1 << 1},          {"Rar", 1 << 2},          {"xar", 1 << 2},
    {"MSC", 1 << 3},          {"ust", 1 << 3},          {"CD0", 1 << 4},          {"rDl", 1 << 4},
    {"Inn", 1 << 5},          {"7z\xBC", 1 << 5},       {"\xEF\xBE\xAD", 1 << 6}, {"\xD0\xCF\x11", 1 << 6},
    {"\xFD" "7z", 1 << 7}};

} // namespace torvane
