#include "discovery/ContainerMovies.h"

#include "common/StopRequest.h"
#include "common/UserDialogs.h"
#include "containers/ContainerWalk.h"
#include "discovery/DiscoveryLog.h"
#include "discovery/ExeScanner.h"
#include "discovery/MappedSource.h"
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
    // A source that cannot be mapped is still scanned: the scan reports
    // why it cannot be read.
    MappedSource source;
    const bool mapped = source.map(path) == 0 && source.bytes().size() > 0;
    FoundMovies found;
    bool readWhole = false;
    {
        ProvenanceSink own(sink, found, {}, std::nullopt, mapped ? source.bytes() : ByteView(), false);
        readWhole = FindMoviesInExe(path, own);
    }
    // A source that changed while it was read lists nothing of its
    // containers either: the mapping may hold the old bytes or none.
    if (!mapped || !readWhole || StopRequested())
        return;
    MemberScan scan(sink, found);
    ReportWalk(path, WalkContainers(source.bytes(), path, scan, {},
                                    [&source](int64_t swept) { source.release(swept); }));
}

} // namespace torvane
