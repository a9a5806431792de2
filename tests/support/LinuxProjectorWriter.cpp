#include "support/LinuxProjectorWriter.h"

#include "support/ByteWriting.h"

#include <algorithm>

namespace torvane::test {

namespace {
constexpr int kStubSize = 4096;
}

QByteArray ElfStub(bool wide, int size)
{
    QByteArray elf(std::max(size, 64), '\0');
    elf[0] = 0x7F;
    elf[1] = 'E';
    elf[2] = 'L';
    elf[3] = 'F';
    elf[4] = wide ? 2 : 1;   // class
    elf[5] = 1;              // little-endian
    elf[6] = 1;              // version
    elf[16] = 2;             // executable
    elf[18] = wide ? 0x3E : 0x03;  // x86-64 or i386
    elf[20] = 1;
    // Header size; no program or section table entries.
    const int headerSize = wide ? 64 : 52;
    elf[wide ? 0x34 : 0x28] = static_cast<char>(headerSize);
    // Some code-like filler after the header, with no layout magic in it.
    for (int i = headerSize; i < elf.size(); ++i)
        elf[i] = static_cast<char>((i * 37 + 11) & 0x7F);
    return elf;
}

QByteArray LinuxProjector(const QByteArray &movie, bool wide, qint64 declaredLength)
{
    QByteArray out = ElfStub(wide, kStubSize);
    const quint64 length = declaredLength >= 0 ? static_cast<quint64>(declaredLength) : movie.size();
    if (wide) {
        AppendLe64(out, length);
        out.append("\x56\x34\x12\xFA\xFF\xFF\xFF\xFF", 8);
    } else {
        AppendLe32(out, static_cast<uint32_t>(length));
        out.append("\x56\x34\x12\xFA", 4);
    }
    out += movie;
    return out;
}

qsizetype LinuxProjectorMovieOffset(bool wide)
{
    return kStubSize + (wide ? 16 : 8);
}

} // namespace torvane::test
