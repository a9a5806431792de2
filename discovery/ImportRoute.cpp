#include "discovery/ImportRoute.h"

#include "discovery/ContainerMovies.h"
#include "discovery/RarSource.h"

namespace torvane {

namespace {

// Passes movies on and counts those the sink took.
class TakenCount final : public MovieSink {
public:
    explicit TakenCount(MovieSink &sink) : m_sink(sink) {}
    bool accept(embed_headinf &record) override
    {
        if (!m_sink.accept(record))
            return false;
        ++m_taken;
        return true;
    }
    qsizetype taken() const { return m_taken; }
    qsizetype held() const override { return m_sink.held(); }
    void withdrawTo(qsizetype count) override
    {
        const qsizetype before = m_sink.held();
        m_sink.withdrawTo(count);
        m_taken -= before - m_sink.held();
    }
    void foundDeeper(qsizetype index, const embed_headinf &deeper) override { m_sink.foundDeeper(index, deeper); }

private:
    MovieSink &m_sink;
    qsizetype m_taken = 0;
};

} // namespace

qsizetype DiscoverMoviesBy(DiscoveryRoute route, const QString &path, MovieSink &sink)
{
    TakenCount counted(sink);
    if (route == DiscoveryRoute::Rar)
        FindMoviesInRar(path, counted);
    else
        FindMoviesInSourceAndContainers(path, counted);
    return counted.taken();
}

DiscoveryRoute DiscoverMoviesForImport(const QString &path, MovieSink &sink,
                                       const RouteStarting &starting)
{
    auto run = [&](DiscoveryRoute route) {
        if (starting)
            starting(route);
        return DiscoverMoviesBy(route, path, sink);
    };
    if (IsRarPackedExe(path) && run(DiscoveryRoute::Rar) > 0)
        return DiscoveryRoute::Rar;
    run(DiscoveryRoute::Exe);
    return DiscoveryRoute::Exe;
}

DiscoveryRoute DiscoverMoviesForImport(const QString &path, MovieList &list)
{
    ClearMovieList(&list);
    TempFileMovieSink sink(list);
    return DiscoverMoviesForImport(path, sink);
}

} // namespace torvane
