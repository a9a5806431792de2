#include "discovery/ContainerSearchFeed.h"

#include "containers/ContainerStarts.h"
#include "movies/SignatureSearch.h"

namespace torvane {

namespace {

constexpr SweepTargets kMovies(kMovieSignatures);
constexpr SweepTargets kMoviesAndContainers(kMovieSignatures, kContainerStarts);

} // namespace

const uint8_t *ContainerSearchFeed::searchAlong(const ScanSpan &stretch, int64_t readTo, const uint8_t *from)
{
    m_readTo = readTo;
    return m_search.searchAlong(stretch, readTo, from, kMoviesAndContainers, kMovies);
}

void ContainerSearchFeed::scanEnded()
{
    // A stretch the scan stopped in is searched to its end all the same, as
    // a search ahead of the scan's would have been.
    if (!m_search.done())
        m_search.searchRest(wantsStretches() ? std::numeric_limits<int64_t>::max() : m_readTo);
}

} // namespace torvane
