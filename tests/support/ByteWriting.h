#pragma once
// Fields as the formats our writers make store them, the CRC-32 they share,
// and filler bytes: one copy for every writer and test.

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

namespace torvane::test {

// Little-endian fields, as SWF, PE, ZIP, RAR, CAB and 7z store them. The
// 16-bit ones keep the low half of what they are given.
QByteArray Le16(uint32_t value);
QByteArray Le32(uint32_t value);
QByteArray Le64(uint64_t value);
void AppendLe16(QByteArray &out, uint32_t value);
void AppendLe32(QByteArray &out, uint32_t value);
void AppendLe64(QByteArray &out, uint64_t value);
// Overwrites the field at `at`, which lies inside `out`.
void PutLe16(QByteArray &out, qsizetype at, uint32_t value);
void PutLe32(QByteArray &out, qsizetype at, uint32_t value);

// Big-endian fields, as Apple's disk images store them.
void AppendBe32(QByteArray &out, uint32_t value);
void AppendBe64(QByteArray &out, uint64_t value);

// The CRC-32 of ZIP, gzip, 7z and RAR.
uint32_t Crc32(QByteArrayView bytes);

// Bytes from a 16-letter alphabet: they compress, but slowly.
QByteArray NoiseBytes(qsizetype size, uint32_t seed);

} // namespace torvane::test
