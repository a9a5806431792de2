#pragma once
// Movies XORed with a short repeating key (1 to 8 bytes), as simple
// loaders hide them in their binary data. The key is recovered from the
// bytes a movie's header must hold; each key found is only a candidate
// until the whole movie it gives passes the header rules and the tag walk.

#include <cstdint>
#include <vector>

namespace torvane {

inline constexpr int kLongestXorKey = 8;

using XorKey = std::vector<uint8_t>;

// The keys, shortest first, under which the `length` bytes at `payload`
// start as a movie of that length must: its signature, a version, and
// per kind the declared length (plain), the zlib header and a length
// below 16 MiB (zlib), or the stated data length and the usual properties
// (LZMA). A key that repeats a shorter one is left out, and so is one under
// which a plain movie's header and first tags do not hold together.
std::vector<XorKey> XorKeyCandidates(const uint8_t *payload, int64_t length);

// `length` bytes at `data` XORed with `key` into `out`.
void XorWithKey(const uint8_t *data, int64_t length, const XorKey &key, std::vector<uint8_t> &out);

} // namespace torvane
