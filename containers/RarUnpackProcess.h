#pragma once
// Decodes compressed RAR members with libarchive in a helper process of our
// own (torvane-rar-unpack, next to the program). libarchive's RAR decoder
// takes allocation sizes from the compressed stream (a filter's static data
// may claim up to 4 GiB from a few bytes), so decoding runs where an address
// space and time limit can hold it.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace torvane {

// Limits of one helper run: the largest member we unpack (256 MiB), a PPMd
// model of up to 256 MiB and libarchive's 4 MiB window fit well within 1 GiB.
inline constexpr int kRarHelperTimeoutMs = 120 * 1000;
inline constexpr int64_t kRarHelperAddressSpace = int64_t{1} << 30;

// Member `index` of the archive that starts `offset` bytes into `path`, as
// libarchive decodes it. Nothing when the helper is missing or fails, runs
// out of its limits, or writes more than `expectedSize` bytes.
std::optional<QByteArray> UnpackInHelperProcess(const QString &path, int64_t offset, int index,
                                                int64_t expectedSize);

} // namespace torvane
