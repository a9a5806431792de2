#pragma once
// Whoever else wants the bytes of a source the scan reads, stretch by
// stretch as the scan holds them, so that the source is read once for both.

#include "common/ScanBytes.h"

#include <cstdint>

namespace torvane {

class StretchObserver {
public:
    virtual ~StretchObserver() = default;

    // Still wants stretches; once it does not, the scan stops handing them.
    virtual bool wantsStretches() const = 0;
    // `stretch` holds the source's bytes from stretch.offset up to `readTo`
    // (and what a search at `readTo` - 1 needs after it). The stretch may
    // start past where the last one ended: the source skipped a hole.
    virtual void stretchRead(const ScanSpan &stretch, int64_t readTo) = 0;
    // The scan read the whole source, or stopped early on a spent budget:
    // what it did not hand over is the observer's to read on its own.
    virtual void scanEnded() = 0;
};

} // namespace torvane
