#pragma once
// Whoever else wants the bytes of a source the scan reads, stretch by
// stretch as the scan holds them, so that the source is read once for both,
// and swept once for both the movie signatures and the observer's own.

#include "common/ScanBytes.h"

#include <cstdint>

namespace torvane {

class StretchObserver {
public:
    virtual ~StretchObserver() = default;

    // Still wants stretches; once it does not, the scan stops handing them.
    virtual bool wantsStretches() const = 0;
    // `stretch` holds the source's bytes from stretch.offset up to `readTo`
    // (and what a signature before `readTo` needs after it). Searches it for
    // the observer's own and, in the same sweep, for the movie signatures
    // (kMovieSignatures): returns the first position from `from` on, before
    // `readTo`, where one of those starts, nullptr once the whole stretch
    // was searched. The stretch may start past where the last one ended:
    // the source skipped a hole.
    virtual const uint8_t *searchAlong(const ScanSpan &stretch, int64_t readTo, const uint8_t *from) = 0;
    // The scan read the whole source, or stopped early on a spent budget:
    // what it did not hand over is the observer's to read on its own.
    virtual void scanEnded() = 0;
};

} // namespace torvane
