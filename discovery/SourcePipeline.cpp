#include "discovery/SourcePipeline.h"

#include "common/StopRequest.h"
#include "containers/Container.h"
#include "containers/ContainerWalk.h"
#include "discovery/ContainerSearchFeed.h"
#include "discovery/DiscoveryLog.h"
#include "discovery/SourceScan.h"
#include "discovery/FileScanBytes.h"
#include "discovery/ProvenanceSink.h"
#include "discovery/ScanProgress.h"
#include "discovery/SourceReport.h"

namespace torvane {

namespace {

// The most bytes a projector layout states for its movie that are read
// into memory to be listed as the movie.
constexpr int64_t kMaxStatedMovieBytes = int64_t{256} << 20;

// Scans each member's bytes while the walk holds them, or where they lie.
class MemberScan final : public ContainerVisitor {
public:
    // `source`: the source's path, which outlives the walk.
    MemberScan(MovieSink &sink, FoundMovies &found, SourceReport &report, const QString &source)
        : m_sink(sink), m_found(found), m_report(report), m_source(source)
    {
    }

    // The members of `image` count as that much of the source searched.
    void countTowardsProgress(const ContainerSpot &image, int64_t sourceLength)
    {
        m_image = image;
        m_sourceLength = sourceLength;
    }

    void visitMember(const QStringList &inside, const QString &url, const QByteArray &bytes,
                     const ContainerSpot &container) override
    {
        advance(inside, bytes.size(), container);
        const ByteView view{QByteArrayView(bytes)};
        m_sink.memberVisited(inside, VisitedMember::InMemory(view));
        ProvenanceSink sink(m_sink, m_found, {inside, url}, container, view, IsMacProjectorMovieName(inside.last()));
        noteLimit(inside, ScanMoviesInBytes(view.data(), view.data() + view.size(), view.size(), sink));
    }

    QList<ContainerSpot> visitStoredMember(const QStringList &inside, const QString &url, const QString &path,
                                           const ByteRange &range,
                                           const ContainerSpot &container) override
    {
        advance(inside, range.length, container);
        // One the file no longer holds is told by the source's own check.
        FileScanBytes member;
        const bool opened = member.open(path, range) == FileScanBytes::Opened::Yes;
        if (!opened) {
            m_sink.memberVisited(inside, VisitedMember{});
            return {};
        }
        m_sink.memberVisited(inside, VisitedMember::InFile(path, range, path == m_source));
        const qsizetype before = m_sink.held();
        // Its containers are searched on the stretches its scan reads.
        ContainerSearch containers(member);
        ContainerSearchFeed feed(containers);
        ProvenanceSink sink(m_sink, m_found, {inside, url}, container, member, IsMacProjectorMovieName(inside.last()),
                            kMaxStatedMovieBytes);
        bool finished = false;
        const ScanLimit limit = ScanMoviesInScanBytes(member, sink, &feed, &finished);
        if (!finished) {
            sink.withdrawTo(before);
            return {};
        }
        noteLimit(inside, limit);
        if (!containers.done())
            containers.searchRest();
        return containers.take();
    }

private:
    void advance(const QStringList &inside, int64_t size, const ContainerSpot &container)
    {
        if (m_image && inside.size() == 1 && container == *m_image) {
            m_imageBytes += size;
            if (ScanProgress *progress = ThreadScanProgress())
                progress->advanced(std::min(m_imageBytes, m_sourceLength), m_sourceLength);
        }
    }

    void noteLimit(const QStringList &inside, ScanLimit limit)
    {
        if (limit == ScanLimit::None)
            return;
        // One message for the first member a bound stopped: a container of
        // thousands of bombs would otherwise say the same thousands of times.
        if (m_limitTold)
            qCDebug(lcDiscovery).noquote() << "the scan of" << inside.join(QStringLiteral(" › ")) << "stopped early";
        else
            m_report.scanStopped(inside.join(QStringLiteral(" › ")), limit);
        m_limitTold = true;
    }

    MovieSink &m_sink;
    FoundMovies &m_found;
    SourceReport &m_report;
    QString m_source;
    bool m_limitTold = false;
    std::optional<ContainerSpot> m_image;
    int64_t m_sourceLength = 0;
    int64_t m_imageBytes = 0;
};

void NoteWalk(const QString &path, const ContainerWalkReport &walk, SourceReport &report)
{
    for (const QString &spot : walk.unreadable)
        qCDebug(lcDiscovery).noquote() << path << ":" << spot;
    report.containersInPart(path, walk.problems);
}

// A container at the start that takes the whole source, when the first
// stretch shows one: an ISO image, whose back end reads all of the source
// and hands its stored files over in place.
std::optional<ContainerSpot> ImageTakingTheWholeSource(FileScanBytes &source, ContainerSearch &containers)
{
    int64_t step = 0;
    const ScanSpan first = source.stretch(0, &step);
    if (step <= 0 || source.failed())
        return std::nullopt;
    containers.search(first, step);
    const std::optional<ContainerSpot> covering = containers.coveringWholeSource();
    if (covering && covering->format == ContainerFormat::Iso9660)
        return covering;
    return std::nullopt;
}

} // namespace

void RunSourcePipeline(const QString &path, MovieSink &sink, SourceReport &problems)
{
    FileScanBytes source;
    bool nothingToScan = false;
    if (!OpenSourceForScan(path, source, &nothingToScan, problems))
        return;
    const qsizetype before = sink.held();
    FoundMovies found;
    const ContainerLimits limits = ContainerLimitsForSource(source.length());
    MemberScan scan(sink, found, problems, path);
    ContainerWalkReport report;
    // The containers are searched on the stretches the movie scan reads.
    ContainerSearch containers(source);
    // An image is read first: the files it stores as they are were searched
    // as its members, and the scan of the source's own bytes passes over
    // them, so the image is read once rather than twice.
    const std::optional<ContainerSpot> image = ImageTakingTheWholeSource(source, containers);
    // The image's files come first, the bytes around them after.
    ForwardOnlyProgress progress;
    if (image) {
        scan.countTowardsProgress(*image, source.length());
        report = WalkContainers({*image}, path, scan, limits);
        source.passOver(report.searchedInPlace);
    }
    {
        ProvenanceSink own(sink, found, source, kMaxStatedMovieBytes);
        ContainerSearchFeed feed(containers);
        if (!ScanOpenedFile(path, source, own, &feed, problems)) {
            sink.withdrawTo(before);
            return;
        }
    }
    if (StopRequested())
        return;
    QList<ContainerSpot> spots = containers.take();
    if (image)
        spots.removeIf([&](const ContainerSpot &spot) { return spot == *image || SpotInside(spot, *image); });
    bool walked = image.has_value() || !spots.isEmpty();
    report = WalkContainers(spots, path, scan, limits, report);
    const std::optional<ContainerSpot> covering = containers.coveringWholeSource();
    if (covering && !report.opened.contains(*covering) && !StopRequested()) {
        // The container that was to read all of the source did not open:
        // what lies inside it is searched for and opened after all.
        QList<ContainerSpot> rest = FindContainers(source);
        rest.removeIf([&](const ContainerSpot &spot) { return spots.contains(spot) || spot == *covering; });
        walked = true;
        report = WalkContainers(rest, path, scan, limits, report);
    }
    // The walk (and the search for what a container that did not open
    // holds) read the source again: one that changed meanwhile lists
    // nothing, as one that changed during the scan (checked at its end).
    if (source.failed() || (walked && !source.stillAsOpened())) {
        sink.withdrawTo(before);
        NoteUnreadSource(path, source, problems);
        return;
    }
    NoteWalk(path, report, problems);
}

} // namespace torvane
