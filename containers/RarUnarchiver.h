#pragma once
// Unpacks RAR members out of process with The Unarchiver (`unar`), for what
// libarchive cannot read: solid archives, RAR 1.5/2.0 compression, members
// libarchive fails on or decodes wrongly.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace torvane {

// Wall-clock and address-space limits of one unar run. RAR 1.5-4.x windows
// are at most 4 MiB, so unar itself needs little beyond its output buffer.
inline constexpr int kUnarTimeoutMs = 120 * 1000;
inline constexpr int64_t kUnarAddressSpace = int64_t{1} << 30;

// Path of the unar program found on PATH; empty when it is not installed.
QString FindUnarchiver();

// Writes member `index` of the archive file at `archivePath` (which must
// begin with the archive) to memory. Nothing when unar is missing, fails,
// runs too long, or writes more than `maxSize` bytes.
std::optional<QByteArray> UnpackWithUnarchiver(const QString &archivePath, int index, int64_t maxSize);

} // namespace torvane
