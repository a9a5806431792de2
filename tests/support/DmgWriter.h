#pragma once
// Writes Apple disk images (UDIF, the .dmg format) of one partition, its
// sectors zlib-compressed in chunks, as Disk Utility writes a compressed
// image: the data fork, the XML property list whose "blkx" entry maps the
// chunks, and the "koly" trailer. Debian has no tool that makes one.

#include <QByteArray>

namespace torvane::test {

// A compressed image of `partition` (padded to whole 512-byte sectors),
// named as Disk Utility names an HFS+ partition.
QByteArray WriteCompressedDmg(const QByteArray &partition);

// An image of `partitions` partitions whose block tables all point at one
// chunk holding `partition`, each claiming twice the sectors the chunk
// gives: 7-Zip lists every partition and fails on each.
QByteArray WriteSharedChunkDmg(const QByteArray &partition, int partitions);

} // namespace torvane::test
