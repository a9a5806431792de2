#include "containers/ContainerFinder.h"

#include "common/SignatureSweep.h"
#include "common/StopRequest.h"
#include "common/WindowedReads.h"
#include "containers/ContainerChecks.h"

#include <algorithm>
#include <optional>

namespace torvane {

namespace {

// The first two bytes of every signature searched everywhere, in groups
// for the sweep: signatures share a group only where the bytes their
// nibbles combine into are rare.
constexpr SweepSignature kSignaturePairs[] = {
    {"PK", 1 << 0}, {"Ra", 1 << 1}, {"MS", 1 << 2}, {"In", 1 << 2}, {"rD", 1 << 3}, {"CD", 1 << 3},
    {"7z", 1 << 4}, {"BZ", 1 << 4}, {"us", 1 << 5}, {"\xEF\xBE", 1 << 6}, {"\xD0\xCF", 1 << 6},
    {"\xFD" "7", 1 << 6}, {"xa", 1 << 7}};

constexpr SweepTargets kSignatures(kSignaturePairs);

// Searches positions [from, last) of `here`, whose byte `last` is readable;
// `base` is the offset of `here` in `bytes`. A pair is rare in any data, so
// the sweep passes over nearly every block whole, where a lookup per byte
// would cost several times the read of the source.
template <class Bytes>
void SearchPositions(ByteView here, int64_t from, int64_t last, const Bytes &bytes, int64_t base, SpotList &spots,
                     bool &innoSeen)
{
    const uint8_t *data = here.data();
    const uint8_t *end = data + last + 1;
    for (const uint8_t *hit = SweepFirst(kSignatures, data + from, end); hit && !spots.full();
         hit = SweepFirst(kSignatures, hit + 1, end))
        CheckSignatureAt(here, hit - data, bytes, base + (hit - data), spots, innoSeen);
}

bool CoversWholeSource(const ContainerSpot &spot, int64_t size)
{
    return spot.offset == 0 && spot.length == size
           && (spot.format == ContainerFormat::Iso9660 || spot.format == ContainerFormat::SevenZip
               || spot.format == ContainerFormat::Zip);
}

} // namespace

QList<ContainerSpot> FindContainers(ByteView bytes, int maxSpots)
{
    SpotList spots(bytes.size(), maxSpots);
    CheckStartAndEnd(bytes, spots);
    bool innoSeen = false;
    if (bytes.size() > 1)
        SearchPositions(bytes, 0, bytes.size() - 1, bytes, 0, spots, innoSeen);
    return spots.take();
}

struct ContainerSearch::State {
    State(ScanBytes &source, int maxSpots) : reads(source), spots(source.length(), maxSpots) {}
    WindowedReads reads;
    SpotList spots;
    bool innoSeen = false;
    int64_t searchedTo = 0;
    std::optional<ContainerSpot> covering;
};

ContainerSearch::ContainerSearch(ScanBytes &source, int maxSpots)
    : m_source(source), m_state(std::make_unique<State>(source, maxSpots))
{
    CheckStartAndEnd(m_state->reads, m_state->spots);
}

ContainerSearch::~ContainerSearch() = default;

void ContainerSearch::search(const ScanSpan &stretch, int64_t to)
{
    State &state = *m_state;
    const int64_t size = m_source.length();
    // The last position has no pair after it; a stretch that stops short of
    // the end holds the bytes after `to` that a signature at `to` - 1 needs.
    to = std::min(to, size - 1);
    const int64_t from = std::max(state.searchedTo, stretch.offset);
    if (from >= to || stretch.size <= 0 || state.spots.full()) {
        state.searchedTo = std::max(state.searchedTo, to);
        return;
    }
    const ByteView here(stretch.data, stretch.size);
    const size_t before = state.spots.count();
    SearchPositions(here, from - stretch.offset, to - stretch.offset, state.reads, stretch.offset, state.spots,
                    state.innoSeen);
    state.searchedTo = to;
    for (size_t i = before; i < state.spots.count() && !state.covering; ++i) {
        if (state.spots.stated(i) && CoversWholeSource(state.spots.at(i), size))
            state.covering = state.spots.at(i);
    }
}

void ContainerSearch::searchRest()
{
    for (int64_t offset = m_state->searchedTo; offset < m_source.length() - 1 && !done() && !StopRequested();) {
        int64_t step = 0;
        const ScanSpan stretch = m_source.stretch(offset, &step);
        if (step <= 0 || m_source.failed())
            return;
        search(stretch, offset + step);
        offset += step;
    }
}

bool ContainerSearch::done() const
{
    return m_state->spots.full() || m_state->searchedTo >= m_source.length() - 1 || m_source.failed();
}

int64_t ContainerSearch::searchedTo() const
{
    return m_state->searchedTo;
}

std::optional<ContainerSpot> ContainerSearch::coveringWholeSource() const
{
    return m_state->covering;
}

QList<ContainerSpot> ContainerSearch::take()
{
    return m_state->spots.take();
}

QList<ContainerSpot> FindContainers(ScanBytes &source, int maxSpots)
{
    ContainerSearch search(source, maxSpots);
    search.searchRest();
    return search.take();
}

bool SpotInside(const ContainerSpot &spot, const ContainerSpot &outer)
{
    return spot.offset >= outer.offset && spot.offset - outer.offset < outer.length
           && !(spot.offset == outer.offset && spot.format == outer.format);
}

} // namespace torvane
