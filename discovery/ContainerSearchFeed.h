#pragma once
// Feeds the container search with the stretches the movie scan reads, both
// searches in one sweep.

#include "containers/ContainerFinder.h"
#include "discovery/StretchObserver.h"

namespace torvane {

class ContainerSearchFeed final : public StretchObserver {
public:
    explicit ContainerSearchFeed(ContainerSearch &search) : m_search(search) {}

    // Not once the search is done, nor once a container that takes the
    // whole source was found.
    bool wantsStretches() const override { return !m_search.done() && !m_search.coveringWholeSource(); }
    const uint8_t *searchAlong(const ScanSpan &stretch, int64_t readTo, const uint8_t *from) override;
    void scanEnded() override;

private:
    ContainerSearch &m_search;
    // Where the stretch last handed over ends.
    int64_t m_readTo = 0;
};

} // namespace torvane
