#include "discovery/ContainerMovies.h"

#include "common/StopRequest.h"
#include "common/UserDialogs.h"
#include "containers/ContainerWalk.h"
#include "discovery/DiscoveryLog.h"
#include "discovery/ExeScanner.h"
#include "discovery/FileScanBytes.h"
#include "discovery/ProvenanceSink.h"

namespace torvane {

namespace {

// Scans each member's bytes while the walk holds them.
class MemberScan final : public ContainerVisitor {
public:
    MemberScan(MovieSink &sink, FoundMovies &found) : m_sink(sink), m_found(found) {}

    void visitMember(const QStringList &inside, const QByteArray &bytes, const ContainerSpot &container) override
    {
        const ByteView view{QByteArrayView(bytes)};
        ProvenanceSink sink(m_sink, m_found, inside, container, view, IsMacProjectorMovieName(inside.last()));
        const ScanLimit limit = ScanMoviesInBytes(view.data(), view.data() + view.size(), view.size(), sink);
        if (limit == ScanLimit::None)
            return;
        // One message for the first member a bound stopped: a container of
        // thousands of bombs would otherwise say the same thousands of times.
        if (m_limitTold)
            qCDebug(lcDiscovery).noquote() << "the scan of" << inside.join(QStringLiteral(" › ")) << "stopped early";
        else
            ReportScanLimit(inside.join(QStringLiteral(" › ")), limit);
        m_limitTold = true;
    }

private:
    MovieSink &m_sink;
    FoundMovies &m_found;
    bool m_limitTold = false;
};

void ReportWalk(const QString &path, const ContainerWalkReport &report)
{
    for (const QString &spot : report.unreadable)
        qCDebug(lcDiscovery).noquote() << path << ":" << spot;
    if (report.problems.isEmpty())
        return;
    Dialogs().messageBox(QStringLiteral("Not everything in the containers of \"%1\" was read:\n").arg(path)
                             + report.problems.join(u'\n'),
                         MB_OK | MB_ICONWARNING);
}

} // namespace

void FindMoviesInSourceAndContainers(const QString &path, MovieSink &sink)
{
    FileScanBytes source;
    bool nothingToScan = false;
    if (!OpenSourceForScan(path, source, &nothingToScan))
        return;
    const qsizetype before = sink.held();
    FoundMovies found;
    // The containers are searched on the stretches the movie scan reads.
    ContainerSearch containers(source);
    {
        ProvenanceSink own(sink, found, source);
        if (!FindMoviesInOpenedSource(path, source, own, &containers))
            return;
    }
    if (StopRequested())
        return;
    const QList<ContainerSpot> spots = containers.take();
    MemberScan scan(sink, found);
    const ContainerLimits limits = ContainerLimitsForSource(source.length());
    ContainerWalkReport report = WalkContainers(spots, path, scan, limits);
    const std::optional<ContainerSpot> covering = containers.coveringWholeSource();
    if (covering && !report.opened.contains(*covering) && !StopRequested()) {
        // The container that was to read all of the source did not open:
        // what lies inside it is searched for and opened after all.
        QList<ContainerSpot> rest = FindContainers(source);
        rest.removeIf([&](const ContainerSpot &spot) { return spots.contains(spot); });
        report = WalkContainers(rest, path, scan, limits, report);
    }
    // The walk read the source again: one that changed meanwhile lists
    // nothing, as one that changed during the scan.
    if (source.failed() || !source.stillAsOpened()) {
        sink.withdrawTo(before);
        ReportUnreadSource(path, source);
        return;
    }
    ReportWalk(path, report);
}

} // namespace torvane
