#pragma once
// What makes a browser cache entry, a PDF or Internet Explorer's cache
// index: each is known by its own fields at the start (or, for a Firefox
// cache entry, the metadata its last four bytes point at), never by a
// search through the bytes.

#include "containers/ContainerFormat.h"
#include "containers/ContainerSpot.h"

#include <cstdint>

namespace torvane {

// Firefox cache2 entries: the metadata's offset in the last four bytes,
// big-endian; the body before it. The body is cut into chunks whose
// 16-bit hashes lead the metadata.
inline constexpr int64_t kFirefoxChunkSize = 256 * 1024;
// Chromium simple cache files (`<hash>_0`): a header and an end record
// of 24 bytes each, marked with these numbers.
inline constexpr uint64_t kChromiumSimpleInitialMagic = 0xfcfb6d1ba7725c30ULL;
inline constexpr uint64_t kChromiumSimpleFinalMagic = 0xf4fa6f45970d41d8ULL;
inline constexpr int64_t kChromiumSimpleRecordSize = 24;
// A key longer than this is no cache key: the checks read no more.
inline constexpr int64_t kMaxCacheKeyLength = 64 * 1024;

// The formats whose reader takes all of the bytes from their offset on
// and hands their decoded content back to the walk: at one offset they
// are opened before a container their content starts with (a gzip body).
bool EnclosesItsContent(ContainerFormat format);

// The checks at the start: a Chromium simple cache entry, a PDF, an
// Internet Explorer cache index, a Chromium block-file cache index.
template <class Bytes>
void CheckWebCacheAtStart(const Bytes &bytes, SpotList &spots);

// The check at the end: a Firefox cache entry.
template <class Bytes>
void CheckWebCacheAtEnd(const Bytes &bytes, SpotList &spots);

} // namespace torvane
