#include "movies/HarmanBlob.h"

#include "movies/Ciphers.h"
#include "movies/HarmanKey.h"

#include <QString>

#include <array>
#include <cstring>

namespace torvane {

namespace {

constexpr int64_t kBlobHeader = 32;
constexpr int kKeyLength = 16;
using BlobKey = std::array<uint8_t, kKeyLength>;

struct Header {
    int64_t data_length = 0;
    uint8_t iv[kAesBlock] = {};
    BlobKey embedded{};
};

std::optional<Header> ReadHeader(const uint8_t *data, int64_t length)
{
    if (!data || length < kBlobHeader + kAesBlock || length > UINT32_MAX)
        return std::nullopt;
    Header header;
    const uint32_t random1 = LoadWord(data + 8);
    const uint32_t random2 = LoadWord(data + 12);
    header.data_length = LoadWord(data + 4) ^ random1;
    if (header.data_length <= 0 || HarmanPadded(header.data_length) != length - kBlobHeader)
        return std::nullopt;

    // The hash word is the total length XORed into the first word.
    uint8_t hash_bytes[4];
    StoreWord(hash_bytes, LoadWord(data) ^ static_cast<uint32_t>(length));
    const uint32_t sum = uint32_t{hash_bytes[0]} + hash_bytes[1] + hash_bytes[2] + hash_bytes[3];
    const uint32_t line_hash = HarmanHash(sum);
    const uint32_t mixed = LoadWord(hash_bytes) + line_hash;
    StoreWord(header.iv, line_hash);
    std::memcpy(header.iv + 4, hash_bytes, 4);
    StoreWord(header.iv + 8, random1 ^ mixed);
    StoreWord(header.iv + 12, random2 ^ mixed);

    // Each 4 key bytes have the second random word's bytes taken away and
    // added in turn.
    for (int i = 0; i < kKeyLength; ++i) {
        const uint8_t r = data[12 + i % 4];
        const uint8_t stored = data[16 + i];
        header.embedded[i] = static_cast<uint8_t>((i / 4) % 2 == 0 ? stored - r : stored + r);
    }
    return header;
}

// A string of the app's code as the SDK takes it for a key: the low bytes
// of its characters, repeated to 16.
std::optional<BlobKey> KeyOfString(const QByteArray &text)
{
    const QString characters = QString::fromUtf8(text);
    if (characters.isEmpty())
        return std::nullopt;
    BlobKey key{};
    for (int i = 0; i < kKeyLength; ++i)
        key[i] = static_cast<uint8_t>(characters.at(i % characters.size()).unicode() & 0xFF);
    return key;
}

bool StartsAsMovie(const uint8_t *plain)
{
    return (plain[0] == 'F' || plain[0] == 'C' || plain[0] == 'Z') && plain[1] == 'W' && plain[2] == 'S'
           && plain[3] != 0 && plain[3] < 0x80;
}

// Whether `key` turns the blob's first block into a movie's start: one
// block decrypted, so that thousands of keys cost little.
bool KeyFits(const BlobKey &key, const Header &header, const uint8_t *encrypted)
{
    uint8_t block[kAesBlock];
    std::memcpy(block, encrypted, sizeof block);
    return AesCbcDecrypt(key.data(), kKeyLength, header.iv, block, kAesBlock) && StartsAsMovie(block);
}

} // namespace

bool LooksLikeHarmanBlob(const uint8_t *data, int64_t length)
{
    return ReadHeader(data, length).has_value();
}

bool OpenHarmanBlob(const uint8_t *data, int64_t length, const QList<QByteArray> &keys, int64_t capacity,
                    std::vector<uint8_t> &plain)
{
    plain.clear();
    const std::optional<Header> header = ReadHeader(data, length);
    if (!header || header->data_length > capacity)
        return false;
    const uint8_t *encrypted = data + kBlobHeader;
    std::optional<BlobKey> chosen;
    if (KeyFits(header->embedded, *header, encrypted))
        chosen = header->embedded;
    for (qsizetype i = 0; !chosen && i < keys.size() && i < kMostBlobKeys; ++i) {
        const std::optional<BlobKey> key = KeyOfString(keys[i]);
        if (key && KeyFits(*key, *header, encrypted))
            chosen = key;
    }
    if (!chosen)
        return false;
    plain.assign(encrypted, data + length);
    if (!AesCbcDecrypt(chosen->data(), kKeyLength, header->iv, plain.data(), length - kBlobHeader)) {
        plain.clear();
        return false;
    }
    plain.resize(static_cast<size_t>(header->data_length));
    return true;
}

} // namespace torvane
