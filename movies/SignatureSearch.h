#pragma once
// Finding SWF signatures fast, by the shared signature sweep
// (common/SignatureSweep.h): many positions at a time where the processor
// has the vector instructions, byte by byte elsewhere and at the tail.

#include "common/SignatureSweep.h"

#include <cstdint>

namespace torvane {

// "FWS", "CWS" and "ZWS", each letter in either case, in one group for the
// sweep: the nibbles of "F", "C" and "Z" in either case mix into only a
// few other letters, which the confirmation turns away. The group is the
// one the container signatures leave free (containers/ContainerStarts.h), so
// that a scan finds both in one sweep.
inline constexpr SweepSignature kMovieSignatures[] = {{"FWS", 1, true}, {"CWS", 1, true}, {"ZWS", 1, true}};

// First position at or after `from` whose three bytes are "FWS", "CWS" or
// "ZWS", each letter in either case; nullptr when none. One sweep serves
// every signature, so the two passes of the scan read the bytes only once.
const uint8_t *FindAnyMovieSignature(const uint8_t *from, const uint8_t *end);

// The same for the compressed signatures alone, "CWS" and "ZWS".
const uint8_t *FindCompressedMovieSignature(const uint8_t *from, const uint8_t *end);

// First position at or after `from` whose three bytes match `pattern`
// ("FWS", "CWS" or "ZWS"), each letter in either case; nullptr when none.
const uint8_t *FindSignature(const uint8_t *from, const uint8_t *end, const char *pattern);

} // namespace torvane
