/*
 * Turns integers into bytes in a fixed order whatever the host's own, and makes checksums and
 * filler. The append and overwrite forms for little-endian fields go through the functions that
 * return a field, so each width is encoded in one place. Big-endian fields are written straight
 * into the grown buffer.
 */
#include "support/ByteWriting.h"

#include <QtEndian>

#include <zlib.h>

namespace torvane::test {

namespace {

template <typename Field>
QByteArray LittleEndian(Field value)
{
    QByteArray out(sizeof(Field), '\0');
    qToLittleEndian(value, out.data());
    return out;
}

template <typename Field>
void AppendBigEndian(QByteArray &out, Field value)
{
    const qsizetype at = out.size();
    out.resize(at + qsizetype(sizeof(Field)));
    qToBigEndian(value, out.data() + at);
}

} // namespace

QByteArray Le16(uint32_t value)
{
    return LittleEndian(static_cast<uint16_t>(value & 0xFFFF));
}

QByteArray Le32(uint32_t value)
{
    return LittleEndian(value);
}

QByteArray Le64(uint64_t value)
{
    return LittleEndian(value);
}

void AppendLe16(QByteArray &out, uint32_t value)
{
    out += Le16(value);
}

void AppendLe32(QByteArray &out, uint32_t value)
{
    out += Le32(value);
}

void AppendLe64(QByteArray &out, uint64_t value)
{
    out += Le64(value);
}

void PutLe16(QByteArray &out, qsizetype at, uint32_t value)
{
    // Replaces two bytes by two, so the array keeps its size and later fields stay where they are.
    out.replace(at, 2, Le16(value));
}

void PutLe32(QByteArray &out, qsizetype at, uint32_t value)
{
    out.replace(at, 4, Le32(value));
}

void AppendBe32(QByteArray &out, uint32_t value)
{
    AppendBigEndian(out, value);
}

void AppendBe64(QByteArray &out, uint64_t value)
{
    AppendBigEndian(out, value);
}

uint32_t Crc32(QByteArrayView bytes)
{
    return static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef *>(bytes.data()), static_cast<uInt>(bytes.size())));
}

QByteArray NoiseBytes(qsizetype size, uint32_t seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes) {
        // Unsigned arithmetic wraps, so the same seed gives the same bytes everywhere. The top
        // four bits pick a letter from 'a' to 'p'.
        seed = seed * 1664525u + 1013904223u;
        byte = char('a' + (seed >> 28));
    }
    return bytes;
}

} // namespace torvane::test
