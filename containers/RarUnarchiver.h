#pragma once
// Unpacks RAR members out of process with The Unarchiver (`unar`), for what
// libarchive cannot read: solid archives, RAR 1.5/2.0 compression, members
// libarchive fails on or decodes wrongly.

#include "containers/MemberByteSink.h"

#include <QString>

#include <cstdint>

namespace torvane {

// Wall-clock and address-space limits of one unar run. RAR 1.5-4.x windows
// are at most 4 MiB, so unar itself needs little.
inline constexpr int kUnarTimeoutMs = 120 * 1000;
inline constexpr int64_t kUnarAddressSpace = int64_t{1} << 30;

// Path of the unar program found on PATH; empty when it is not installed.
QString FindUnarchiver();

// Hands `sink` member `index` of the archive file at `archivePath` (which
// must begin with the archive) as unar writes it. False when unar is
// missing, fails, runs too long, or writes more than `maxSize` bytes.
bool StreamWithUnarchiver(const QString &archivePath, int index, int64_t maxSize, MemberByteSink &sink);

} // namespace torvane
