#pragma once
// How far into the source a candidate can reach, judged by its 8-byte file
// header alone: the bytes a scan must hand over for the candidate to be
// judged as if the whole source were in memory.

#include <cstdint>

namespace torvane {

// The most source bytes, from the signature on, that the candidate whose
// file header is at `header` (8 bytes) can occupy: its declared length for
// a plain movie; for a compressed one the 8-byte header plus the longest
// zlib stream an encoder makes of the declared length.
int64_t MostSourceBytesOfCandidate(const uint8_t *header);

} // namespace torvane
