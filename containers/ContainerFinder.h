#pragma once
// Where containers sit in a run of bytes: at its start, at the start of an
// executable's overlay, or after any stub, found by their signatures and
// checked against the fields that follow them.

#include "common/ByteView.h"
#include "common/ScanBytes.h"
#include "common/SignatureSweep.h"
#include "containers/ContainerFormat.h"
#include "containers/ContainerSpot.h"

#include <QList>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

namespace torvane {

// The containers in `bytes`, by offset (at one offset, as SpotList::take
// orders them). Short signatures that are common in any program (gzip,
// bzip2 and HFS without their checks, LZH, a ZIP local header) count only
// at the start and at the start of an executable overlay; the others
// anywhere.
// An Inno Setup installer and a DMG image are named at offset 0: their
// readers take the whole file. A ZIP is found from its end record.
QList<ContainerSpot> FindContainers(ByteView bytes, int maxSpots = kMaxContainerSpots);

// The same search over a source read stretch by stretch: the stretches
// come from the caller, who reads them anyway (the movie scan), and the
// checks after each signature read the few bytes they need through
// ScanBytes::readInto. Gives the same spots in the same order as the
// search over all the bytes at once.
class ContainerSearch {
public:
    // Reads the first stretch, then makes the checks at the start, at the
    // overlay and at the end.
    explicit ContainerSearch(ScanBytes &source, int maxSpots = kMaxContainerSpots);
    ~ContainerSearch();
    ContainerSearch(const ContainerSearch &) = delete;
    ContainerSearch &operator=(const ContainerSearch &) = delete;

    // Searches the positions from where the search stands up to `to` on
    // `stretch`, which holds them from stretch.offset on and the bytes a
    // signature at `to` - 1 needs after them (or runs to the source's end);
    // positions skipped before stretch.offset hold no signature (a hole).
    void search(const ScanSpan &stretch, int64_t to);
    // The same search in one sweep with a caller's own: `together` holds
    // the container signatures' starts (ContainerStarts.h) and `others`, whose groups
    // differ from theirs. Returns the first position from `from` on, before
    // `to`, where one of `others` starts, having searched the containers up
    // to it (nullptr once both searches reached `to`); the next call goes
    // on from there. Container spots sit in the same order as by search().
    const uint8_t *searchAlong(const ScanSpan &stretch, int64_t to, const uint8_t *from,
                               const SweepTargets &together, const SweepTargets &others);
    // Searches what is left before `until`, reading it through
    // ScanBytes::stretch().
    void searchRest(int64_t until = std::numeric_limits<int64_t>::max());
    // True once the search reached the end, the spot limit, or a read failed.
    bool done() const;
    int64_t searchedTo() const;
    // A ZIP, 7z or ISO at offset 0 whose headers say it takes the whole
    // source: its back end reads all of it, so what lies inside needs no
    // search of its own.
    std::optional<ContainerSpot> coveringWholeSource() const;
    // The spots found so far, as FindContainers gives them.
    QList<ContainerSpot> take();

private:
    // Takes the first spot from the `from`th on that covers the whole source.
    void noteCovering(size_t from);

    struct State;
    ScanBytes &m_source;
    std::unique_ptr<State> m_state;
};

// FindContainers over all of `source`, read stretch by stretch.
QList<ContainerSpot> FindContainers(ScanBytes &source, int maxSpots = kMaxContainerSpots);

// True when the spot lies inside [offset, offset + length) of `outer`: the
// container's bytes are part of the outer one's, which is read instead.
bool SpotInside(const ContainerSpot &spot, const ContainerSpot &outer);

} // namespace torvane
