#include "movies/HarmanMovie.h"

#include "movies/Ciphers.h"
#include "movies/HarmanKey.h"
#include "movies/MovieRecord.h"

#include <algorithm>
#include <array>

namespace torvane {

namespace {

constexpr int64_t kLengthField = 4;
constexpr int64_t kKeyLength = 32;

bool EncryptedSignature(uint8_t first)
{
    return first == 'f' || first == 'c' || first == 'z';
}

// The header as the player reads it, and what the SDK derives from it.
struct Layout {
    std::array<uint8_t, kFileHeaderLength> header{};
    uint32_t hash = 0;
    int64_t body_length = 0;
    int64_t extent = 0;
};

std::optional<Layout> ReadLayout(const uint8_t *at, int64_t available)
{
    if (!at || available < kFileHeaderLength + kLengthField || !EncryptedSignature(at[0]) || at[1] != 'W'
        || at[2] != 'S' || at[3] == 0)
        return std::nullopt;
    Layout layout;
    uint32_t sum = 0;
    for (int64_t i = 0; i < kFileHeaderLength; ++i) {
        layout.header[i] = i == 0 ? static_cast<uint8_t>(at[0] - 32) : at[i];
        sum += layout.header[i];
    }
    layout.hash = HarmanHash(sum);
    layout.body_length = LoadWord(at + kFileHeaderLength) ^ layout.hash;
    const int64_t declared = LoadWord(at + 4);
    // A plain movie's declared length counts its header and body exactly;
    // a compressed one's body is shorter than what it declares.
    if (layout.body_length <= 0 || (at[0] == 'f' && layout.body_length != declared - kFileHeaderLength))
        return std::nullopt;
    layout.extent = kFileHeaderLength + kLengthField + HarmanPadded(layout.body_length) + kKeyLength;
    return layout;
}

// The IV: the header, the length field and the hash, XORed with the line.
void DeriveIv(const Layout &layout, const uint8_t *length_field, uint8_t iv[kAesBlock])
{
    for (int64_t i = 0; i < kFileHeaderLength; ++i)
        iv[i] = layout.header[i];
    for (int64_t i = 0; i < kLengthField; ++i)
        iv[kFileHeaderLength + i] = length_field[i];
    StoreWord(iv + 12, layout.hash);
    for (int64_t i = 0; i < kAesBlock; ++i)
        iv[i] ^= static_cast<uint8_t>(kHarmanLine[i]);
}

// The key's words are stored with the hash added and taken away in turn.
void DeriveKey(const Layout &layout, const uint8_t *stored, uint8_t key[kKeyLength])
{
    for (int64_t i = 0; i < kKeyLength; i += 4) {
        const uint32_t word = LoadWord(stored + i);
        StoreWord(key + i, (i & 4) ? word - layout.hash : word + layout.hash);
    }
}

} // namespace

std::optional<int64_t> HarmanMovieExtent(const uint8_t *at, int64_t available)
{
    const std::optional<Layout> layout = ReadLayout(at, available);
    return layout ? std::optional<int64_t>(layout->extent) : std::nullopt;
}

bool HarmanBodyStartsWell(const uint8_t *at, int64_t available, const uint8_t first_block[16],
                          const uint8_t stored_key[32])
{
    const std::optional<Layout> layout = ReadLayout(at, available);
    if (!layout)
        return false;
    uint8_t iv[kAesBlock];
    uint8_t key[kKeyLength];
    uint8_t block[kAesBlock];
    DeriveIv(*layout, at + kFileHeaderLength, iv);
    DeriveKey(*layout, stored_key, key);
    std::copy(first_block, first_block + kAesBlock, block);
    if (!AesCbcDecrypt(key, kKeyLength, iv, block, kAesBlock))
        return false;
    switch (at[0]) {
    case 'c':
        // A zlib header: deflate, and the two bytes a multiple of 31.
        return (block[0] & 0x0F) == 8 && (block[0] << 8 | block[1]) % 31 == 0;
    case 'z':
        // The LZMA data's length, after which come 5 property bytes.
        return LoadWord(block) == layout->body_length - 9;
    default:
        return true;  // a plain movie's length was checked already
    }
}

bool OpenHarmanMovie(const uint8_t *at, int64_t available, int64_t capacity, std::vector<uint8_t> &movie)
{
    movie.clear();
    const std::optional<Layout> layout = ReadLayout(at, available);
    if (!layout || layout->extent > available || kFileHeaderLength + layout->body_length > capacity)
        return false;
    const uint8_t *length_field = at + kFileHeaderLength;
    const uint8_t *data = length_field + kLengthField;
    const int64_t padded = HarmanPadded(layout->body_length);
    if (!HarmanBodyStartsWell(at, available, data, data + padded))
        return false;
    uint8_t iv[kAesBlock];
    uint8_t key[kKeyLength];
    DeriveIv(*layout, length_field, iv);
    DeriveKey(*layout, data + padded, key);

    movie.assign(layout->header.begin(), layout->header.end());
    movie.insert(movie.end(), data, data + padded);
    if (!AesCbcDecrypt(key, kKeyLength, iv, movie.data() + kFileHeaderLength, padded)) {
        movie.clear();
        return false;
    }
    movie.resize(static_cast<size_t>(kFileHeaderLength + layout->body_length));
    return true;
}

} // namespace torvane
