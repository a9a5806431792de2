#include "containers/ContainerFinder.h"

#include "common/SignatureSweep.h"
#include "common/StopRequest.h"
#include "common/WindowedReads.h"
#include "containers/ContainerChecks.h"
#include "containers/ContainerStarts.h"

#include <algorithm>
#include <optional>

namespace torvane {

namespace {

constexpr SweepTargets kSignatures(kContainerStarts);

// Searches positions [from, last) of `here`, which holds the bytes a
// signature at `last` - 1 needs after it unless it ends first; `base` is
// the offset of `here` in `bytes`. A signature's start is rare in any data,
// so the sweep passes over nearly every block whole, where a lookup per
// byte would cost several times the read of the source.
template <class Bytes>
void SearchPositions(ByteView here, int64_t from, int64_t last, const Bytes &bytes, int64_t base, SpotList &spots,
                     bool &innoSeen)
{
    const uint8_t *data = here.data();
    const uint8_t *end = data + std::min<int64_t>(here.size(), last + kSignatures.width() - 1);
    for (const uint8_t *hit = SweepFirst(kSignatures, data + from, end); hit && hit < data + last && !spots.full();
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
    // The first stretch, which the search and a scan start with anyway, is
    // read before the checks look at the start and the end: they then read
    // nothing of their own where it holds what they look at, all of a file
    // no larger than it.
    int64_t step = 0;
    source.stretch(0, &step);
    CheckStartAndEnd(m_state->reads, m_state->spots);
}

ContainerSearch::~ContainerSearch() = default;

void ContainerSearch::search(const ScanSpan &stretch, int64_t to)
{
    State &state = *m_state;
    // No signature starts at the last position; a stretch that stops short
    // of the end holds the bytes after `to` that a signature at `to` - 1
    // needs.
    to = std::min(to, m_source.length() - 1);
    const int64_t from = std::max(state.searchedTo, stretch.offset);
    if (from >= to || stretch.size <= 0 || state.spots.full()) {
        state.searchedTo = std::max(state.searchedTo, to);
        return;
    }
    const size_t before = state.spots.count();
    SearchPositions(ByteView(stretch.data, stretch.size), from - stretch.offset, to - stretch.offset, state.reads,
                    stretch.offset, state.spots, state.innoSeen);
    state.searchedTo = to;
    noteCovering(before);
}

const uint8_t *ContainerSearch::searchAlong(const ScanSpan &stretch, int64_t to, const uint8_t *from,
                                            const SweepTargets &together, const SweepTargets &others)
{
    State &state = *m_state;
    const int64_t ownTo = std::min(to, m_source.length() - 1);
    if (stretch.size <= 0) {
        state.searchedTo = std::max(state.searchedTo, ownTo);
        return nullptr;
    }
    const uint8_t *data = stretch.data;
    // Neither kind of signature starting before `to` needs more bytes after
    // it than the longest one has.
    const uint8_t *end = data + std::min(stretch.size, to - stretch.offset + together.width() - 1);
    const uint8_t *othersEnd = data + (to - stretch.offset);
    const uint8_t *ownFrom = data + (std::max(state.searchedTo, stretch.offset) - stretch.offset);
    const uint8_t *ownEnd = data + (ownTo - stretch.offset);
    const ByteView here(data, stretch.size);
    // Once the list is full, the others alone are looked for.
    auto own = [&] { return !state.spots.full() && ownFrom < ownEnd; };
    const uint8_t *hit = own() ? std::min(from, ownFrom) : from;
    for (; hit < end; ++hit) {
        hit = SweepFirst(own() ? together : others, hit, end);
        if (!hit)
            break;
        if (hit >= ownFrom && hit < ownEnd && !state.spots.full() && kSignatures.startsAt(hit, end - hit)) {
            const size_t before = state.spots.count();
            CheckSignatureAt(here, hit - data, state.reads, stretch.offset + (hit - data), state.spots,
                             state.innoSeen);
            noteCovering(before);
        }
        if (hit >= ownFrom)
            ownFrom = hit + 1;
        if (hit >= othersEnd)
            break;
        if (hit >= from && others.startsAt(hit, end - hit)) {
            state.searchedTo = std::max(state.searchedTo, stretch.offset + (ownFrom - data));
            return hit;
        }
    }
    state.searchedTo = std::max(state.searchedTo, ownTo);
    return nullptr;
}

void ContainerSearch::noteCovering(size_t from)
{
    State &state = *m_state;
    for (size_t i = from; i < state.spots.count() && !state.covering; ++i) {
        if (state.spots.stated(i) && CoversWholeSource(state.spots.at(i), m_source.length()))
            state.covering = state.spots.at(i);
    }
}

void ContainerSearch::searchRest(int64_t until)
{
    until = std::min(until, m_source.length() - 1);
    for (int64_t offset = m_state->searchedTo; offset < until && !done() && !StopRequested();) {
        int64_t step = 0;
        const ScanSpan stretch = m_source.stretch(offset, &step);
        if (step <= 0 || m_source.failed())
            return;
        search(stretch, std::min(offset + step, until));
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
