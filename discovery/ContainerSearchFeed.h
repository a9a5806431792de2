#pragma once
// Feeds the container search with the stretches the movie scan reads.

#include "containers/ContainerFinder.h"
#include "discovery/StretchObserver.h"

namespace torvane {

class ContainerSearchFeed final : public StretchObserver {
public:
    explicit ContainerSearchFeed(ContainerSearch &search) : m_search(search) {}

    // Not once the search is done, nor once a container that takes the
    // whole source was found.
    bool wantsStretches() const override { return !m_search.done() && !m_search.coveringWholeSource(); }
    void stretchRead(const ScanSpan &stretch, int64_t readTo) override { m_search.search(stretch, readTo); }
    void scanEnded() override
    {
        if (wantsStretches())
            m_search.searchRest();
    }

private:
    ContainerSearch &m_search;
};

} // namespace torvane
