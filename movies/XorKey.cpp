#include "movies/XorKey.h"

#include "movies/BitReading.h"
#include "movies/HarmanKey.h"
#include "movies/MovieKind.h"
#include "movies/SwfHeader.h"

#include <array>
#include <optional>

namespace torvane {

namespace {

// Versions a packed movie is taken to have: every player release so far.
constexpr uint8_t kNewestVersion = 50;
// The highest tag code any player defines, with room to spare.
constexpr unsigned kHighestTagCode = 100;
// Bytes of a plain candidate decoded to judge its first tags.
constexpr int64_t kPrefix = 4096;

// A byte of the header a movie must hold at `position`: one value, or one
// of a few.
struct Known {
    int64_t position;
    std::vector<uint8_t> values;
};

std::vector<uint8_t> Versions()
{
    std::vector<uint8_t> versions;
    for (uint8_t v = 1; v <= kNewestVersion; ++v)
        versions.push_back(v);
    return versions;
}

void AddWord(std::vector<Known> &known, int64_t position, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        known.push_back({position + i, {static_cast<uint8_t>(value >> (8 * i))}});
}

// What a movie of `length` bytes whose signature begins with `letter`
// holds for certain (single values first), then what it holds among a few.
std::vector<Known> HeaderBytes(uint8_t letter, int64_t length)
{
    std::vector<Known> known{{0, {letter}}, {1, {'W'}}, {2, {'S'}}};
    switch (letter) {
    case 'F':
        AddWord(known, 4, static_cast<uint32_t>(length));
        break;
    case 'C':
        known.push_back({7, {0}});
        known.push_back({8, {0x78}});
        known.push_back({9, {0x01, 0x5E, 0x9C, 0xDA}});
        break;
    default:
        known.push_back({7, {0}});
        AddWord(known, 8, static_cast<uint32_t>(length - kLzmaHeaderLength));
        known.push_back({12, {0x5D}});
        break;
    }
    known.push_back({3, Versions()});
    return known;
}

using PartialKey = std::array<std::optional<uint8_t>, kLongestXorKey>;

// Every key of `width` bytes that meets `known[from...]` given `key`,
// appended to `found`.
void Complete(const uint8_t *payload, int64_t length, const std::vector<Known> &known, size_t from, int width,
              PartialKey key, std::vector<XorKey> &found)
{
    if (from == known.size()) {
        XorKey whole;
        for (int i = 0; i < width; ++i) {
            if (!key[i])
                return;  // a key byte no header byte tells
            whole.push_back(*key[i]);
        }
        found.push_back(whole);
        return;
    }
    const Known &byte = known[from];
    if (byte.position >= length)
        return;
    std::optional<uint8_t> &slot = key[byte.position % width];
    const uint8_t stored = payload[byte.position];
    if (slot) {
        const uint8_t plain = stored ^ *slot;
        for (const uint8_t value : byte.values) {
            if (value == plain) {
                Complete(payload, length, known, from + 1, width, key, found);
                return;
            }
        }
        return;
    }
    for (const uint8_t value : byte.values) {
        PartialKey tried = key;
        tried[byte.position % width] = static_cast<uint8_t>(stored ^ value);
        Complete(payload, length, known, from + 1, width, tried, found);
    }
}

bool RepeatsShorter(const XorKey &key)
{
    for (size_t period = 1; period < key.size(); ++period) {
        if (key.size() % period != 0)
            continue;
        bool repeats = true;
        for (size_t i = period; i < key.size() && repeats; ++i)
            repeats = key[i] == key[i - period];
        if (repeats)
            return true;
    }
    return false;
}

// Whether a plain movie's frame rectangle and the tags in its first
// `present` bytes look like a movie's; random keys fail here cheaply.
bool PlainStartHolds(const std::vector<uint8_t> &movie, int64_t present, int64_t declared)
{
    swf_headinf info;
    BitCursor cursor{movie.data() + kFileHeaderLength, movie.data() + present, 0, false};
    ReadFrameRect(cursor, info);
    if (cursor.overrun || info.x_max <= info.x_min || info.y_max <= info.y_min)
        return false;
    int64_t at = kFileHeaderLength + MovieHeaderLength(info.rect_bits);
    while (at + 2 <= present) {
        const unsigned header = movie[at] | unsigned{movie[at + 1]} << 8;
        int64_t body = header & 0x3F;
        at += 2;
        if (body == 0x3F && at + 4 <= present) {
            body = LoadWord(movie.data() + at);
            at += 4;
        }
        if ((header >> 6) == 0)
            return body == 0;  // an End tag has no body
        if ((header >> 6) > kHighestTagCode || body > declared - at)
            return false;
        at += body;
    }
    return true;
}

} // namespace

void XorWithKey(const uint8_t *data, int64_t length, const XorKey &key, std::vector<uint8_t> &out)
{
    out.resize(static_cast<size_t>(length));
    for (int64_t i = 0; i < length; ++i)
        out[i] = data[i] ^ key[i % static_cast<int64_t>(key.size())];
}

std::vector<XorKey> XorKeyCandidates(const uint8_t *payload, int64_t length)
{
    std::vector<XorKey> keys;
    if (!payload || length <= kLzmaHeaderLength)
        return keys;
    std::vector<uint8_t> start;
    for (int width = 1; width <= kLongestXorKey; ++width) {
        for (const uint8_t letter : {'F', 'C', 'Z'}) {
            std::vector<XorKey> found;
            Complete(payload, length, HeaderBytes(letter, length), 0, width, PartialKey{}, found);
            for (const XorKey &key : found) {
                if (RepeatsShorter(key))
                    continue;
                if (letter == 'F') {
                    XorWithKey(payload, std::min(length, kPrefix), key, start);
                    if (!PlainStartHolds(start, static_cast<int64_t>(start.size()), length))
                        continue;
                }
                keys.push_back(key);
            }
        }
    }
    return keys;
}

} // namespace torvane
