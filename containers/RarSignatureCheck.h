#pragma once
// Whether "Rar!" starts a RAR archive, and where that archive ends: its
// main header checked against its CRC, then its chain of blocks walked.

#include "containers/ContainerSpot.h"

#include <cstdint>

namespace torvane {

// Adds the RAR 1.5-4.x or RAR 5 archive whose signature starts at `at` of
// `bytes` (a ByteView or WindowedReads), when its main header holds.
template <class Bytes>
void CheckRar(const Bytes &bytes, int64_t at, SpotList &spots);

} // namespace torvane
