#pragma once
// What the AIR SDK's two encryption schemes (whole movies and binary data
// for System.decryptBlob) share: a 32-bit hash of the SDK's copyright line,
// turned round by a sum of header bytes.

#include <cstdint>

namespace torvane {

// The line, spelt as the SDK spells it.
inline constexpr char kHarmanLine[] = "Adobe AIR SDK (c) 2021 HARMAN Internation Industries Incorporated";

// The hash (31 * h + c over the bytes, modulo 2^32) of the line turned
// round to start at `sum` modulo its length, then " EncryptSWF " and `sum`
// in decimal.
uint32_t HarmanHash(uint32_t sum);

// The AES block size and the SDK's padding unit.
inline constexpr int64_t kAesBlock = 16;
inline constexpr int64_t kHarmanPadding = 32;

// `length` rounded up to the SDK's padding unit.
inline int64_t HarmanPadded(int64_t length)
{
    return (length + kHarmanPadding - 1) / kHarmanPadding * kHarmanPadding;
}

// Little-endian 32-bit words, read and written.
uint32_t LoadWord(const uint8_t *at);
void StoreWord(uint8_t *at, uint32_t value);

} // namespace torvane
