#pragma once
// Builds Linux projector-like files: a small ELF program image, then the
// movie behind its layout: [32-bit length][56 34 12 FA] for 32-bit players,
// [64-bit length][56 34 12 FA FF FF FF FF] for 64-bit ones.

#include <QByteArray>

namespace torvane::test {

// A minimal little-endian ELF image of `size` bytes (at least its header):
// no segments, no sections, so its image ends with its header.
QByteArray ElfStub(bool wide, int size = 4096);

// The ELF stub, the layout and `movie`; `declaredLength` replaces the
// stated length when given.
QByteArray LinuxProjector(const QByteArray &movie, bool wide, qint64 declaredLength = -1);

// Offset of the movie in LinuxProjector()'s bytes.
qsizetype LinuxProjectorMovieOffset(bool wide);

} // namespace torvane::test
