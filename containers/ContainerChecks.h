#pragma once
// What makes a container's header at a spot: after a signature found
// anywhere, the fields that must follow it; where a container is expected
// to start (the start of the bytes, of an executable's overlay, the
// trailer at the end), the formats whose signatures are too short or too
// common to look for everywhere.

#include "common/ByteView.h"
#include "containers/ContainerSpot.h"

#include <cstdint>

namespace torvane {

// Checks the signature that starts at `i` of `here`, if one does: at `at`
// of `bytes` (a ByteView or WindowedReads), which `here` is part of.
// `innoSeen` keeps an Inno Setup installer from being named twice.
template <class Bytes>
void CheckSignatureAt(ByteView here, int64_t i, const Bytes &bytes, int64_t at, SpotList &spots, bool &innoSeen);

// The checks made before the search: at the start, at the start of an
// executable's overlay, and the trailer at the end.
template <class Bytes>
void CheckStartAndEnd(const Bytes &bytes, SpotList &spots);

} // namespace torvane
