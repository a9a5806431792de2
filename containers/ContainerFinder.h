#pragma once
// Where containers sit in a run of bytes: at its start, at the start of an
// executable's overlay, or after any stub, found by their signatures and
// checked against the fields that follow them.

#include "common/ByteView.h"
#include "containers/ContainerFormat.h"

#include <QList>

#include <cstdint>
#include <functional>

namespace torvane {

struct ContainerSpot {
    ContainerFormat format = ContainerFormat::Zip;
    int64_t offset = 0;   // where the container starts in the bytes searched
    int64_t length = 0;   // what its headers say it takes, else up to the end
    bool operator==(const ContainerSpot &) const = default;
};

// Candidates looked at, at most, in one run of bytes: bytes made of
// signatures end the search quickly instead of growing a list.
inline constexpr int kMaxContainerSpots = 256;

// The containers in `bytes`, by offset (at one offset, in the order of the
// enum). Short signatures that are common in any program (gzip, bzip2 and
// HFS without their checks, LZH, a ZIP local header) count only at the
// start and at the start of an executable overlay; the others anywhere.
// An Inno Setup installer and a DMG image are named at offset 0: their
// readers take the whole file. A ZIP is found from its end record.
// `swept`, when given, is told now and then how far the signature search
// has gone: a caller reading a mapped file may let the pages before that
// go (the checks may read some of them again).
QList<ContainerSpot> FindContainers(ByteView bytes, int maxSpots = kMaxContainerSpots,
                                    const std::function<void(int64_t)> &swept = {});

// True when the spot lies inside [offset, offset + length) of `outer`: the
// container's bytes are part of the outer one's, which is read instead.
bool SpotInside(const ContainerSpot &spot, const ContainerSpot &outer);

} // namespace torvane
