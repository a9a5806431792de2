#pragma once
// Decodes compressed RAR members with libarchive in a helper process of our
// own (torvane-rar-unpack, next to the program). libarchive's RAR decoder
// takes allocation sizes from the compressed stream (a filter's static data
// may claim up to 4 GiB from a few bytes), so decoding runs where an address
// space and time limit can hold it.

#include "containers/MemberByteSink.h"

#include <QString>

#include <cstdint>

namespace torvane {

// Limits of one helper run: a PPMd model of up to 256 MiB and libarchive's
// 4 MiB window fit well within 1 GiB; the member itself is handed on as it
// comes, whatever its size.
inline constexpr int kRarHelperTimeoutMs = 120 * 1000;
inline constexpr int64_t kRarHelperAddressSpace = int64_t{1} << 30;

// Hands `sink` member `index` of the archive that starts `offset` bytes
// into `path` as libarchive decodes it. False when the helper is missing or
// fails, runs out of its limits, or writes more than `expectedSize` bytes.
bool StreamInHelperProcess(const QString &path, int64_t offset, int index, int64_t expectedSize,
                           MemberByteSink &sink);

} // namespace torvane
