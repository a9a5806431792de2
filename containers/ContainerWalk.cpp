#include "containers/ContainerWalk.h"

#include "common/StopRequest.h"
#include "containers/ContainerFinder.h"
#include "containers/ContainerOpener.h"
#include "containers/MemberSpill.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <utility>

namespace torvane {

namespace {

QString Where(const QStringList &inside)
{
    return inside.isEmpty() ? QStringLiteral("the source") : inside.join(QStringLiteral(" › "));
}

// Makes a member's address the one in force while it is read, when it has
// one, and gives the outer one back after.
class UrlScope {
public:
    UrlScope(QString &current, const QString &member)
        : m_current(current), m_outer(member.isEmpty() ? current : std::exchange(current, member))
    {
    }
    ~UrlScope() { m_current = m_outer; }
    UrlScope(const UrlScope &) = delete;
    UrlScope &operator=(const UrlScope &) = delete;

private:
    QString &m_current;
    QString m_outer;
};

class Walk {
public:
    Walk(ContainerVisitor &visitor, const ContainerLimits &limits, const ContainerWalkReport &earlier = {})
        : m_visitor(visitor), m_limits(limits), m_report(earlier)
    {
        m_clock.start();
    }

    void bytes(ByteView view, const QString &path, const QByteArray &owner, const QStringList &inside, int depth)
    {
        spots(FindContainers(view), path, owner, inside, depth);
    }

    // `base`: where the bytes the spots were found in begin in the file.
    void spots(const QList<ContainerSpot> &found, const QString &path, const QByteArray &owner,
               const QStringList &inside, int depth, int64_t base = 0)
    {
        QList<ContainerSpot> opened;
        for (const ContainerSpot &spot : found) {
            if (m_stopped)
                return;
            if (std::any_of(opened.begin(), opened.end(),
                            [&](const ContainerSpot &outer) { return SpotInside(spot, outer); }))
                continue;  // read as part of the container around it
            if (depth >= m_limits.maxDepth) {
                limit(QStringLiteral("%1 holds a %2 more than %3 containers deep: not opened")
                          .arg(Where(inside), ContainerFormatName(spot.format))
                          .arg(m_limits.maxDepth),
                      false);
                return;
            }
            if (!stillGoing())
                return;
            if (m_report.containersOpened >= m_limits.maxContainers) {
                limit(QStringLiteral("more than %1 containers in one source: the rest are not opened")
                          .arg(m_limits.maxContainers));
                return;
            }
            const ContainerBytes range = path.isEmpty()
                                             ? ContainerBytes::InMemory(owner, spot.offset, spot.length)
                                             : ContainerBytes::InFile(path, base + spot.offset, spot.length);
            QString error;
            bool refused = false;
            const std::unique_ptr<Container> container =
                OpenContainer(spot.format, range, std::min(m_limits.maxMemberSize, m_limits.maxDecodedBytes), error, &refused);
            if (!container) {
                const QString text = QStringLiteral("%1: the %2 at offset %3 cannot be read (%4)")
                                         .arg(Where(inside), ContainerFormatName(spot.format))
                                         .arg(spot.offset)
                                         .arg(error);
                // A header too costly to list is a container's for sure.
                if (refused)
                    limit(text, false);
                else
                    m_report.unreadable.push_back(text);
                continue;
            }
            ++m_report.containersOpened;
            opened.push_back(spot);
            // A back end may open a container in part (a helper stopped
            // half way): what it gave is read, and the user told why the
            // rest is missing.
            if (!container->lastError().isEmpty())
                m_report.problems.push_back(QStringLiteral("%1: the %2 at offset %3 was read only in part (%4)")
                                                .arg(Where(inside), ContainerFormatName(spot.format))
                                                .arg(spot.offset)
                                                .arg(container->lastError()));
            if (depth == 0)
                m_report.opened.push_back(spot);
            if (container->membersCut())
                limit(QStringLiteral("%1: the %2 at offset %3 has more than %4 members: the rest are skipped")
                          .arg(Where(inside), ContainerFormatName(spot.format))
                          .arg(spot.offset)
                          .arg(kMaxContainerMembers),
                      false);
            members(*container, spot, path, owner, inside, depth, base);
        }
    }

    ContainerWalkReport report() const
    {
        ContainerWalkReport report = m_report;
        report.milliseconds += m_clock.elapsed();
        return report;
    }

private:
    void members(Container &container, const ContainerSpot &spot, const QString &path, const QByteArray &owner,
                 const QStringList &inside, int depth, int64_t base)
    {
        for (const ContainerMember &member : container.members()) {
            QStringList chain = inside;
            chain.push_back(member.name);
            if (member.isEncrypted && !member.isDirectory && !member.isLink)
                m_report.problems.push_back(QStringLiteral("%1 is encrypted: not read").arg(Where(chain)));
            if (!member.hasBytes())
                continue;
            if (!stillGoing())
                return;
            // The members inside this one were served from its address
            // unless they name their own.
            const UrlScope url(m_url, member.url);
            // A member over a member cap the caller set is refused on its
            // own, with its size: the size may be a lie, and the members
            // after it are read all the same. Within it, one that would take
            // the source past its bytes ends the walk.
            const int64_t left = m_limits.maxDecodedBytes - m_report.bytesDecoded;
            if (left <= 0 || (member.size > left && member.size <= m_limits.maxMemberSize)) {
                bytesSpent();
                return;
            }
            // One stored as it is needs no memory: the member cap is not
            // its, the source's bytes are.
            if (const std::optional<int64_t> at = container.storedAt(member)) {
                if (member.size > left) {
                    bytesSpent();
                    return;
                }
                inPlace(member, ByteRange{spot.offset + *at, member.size}, spot, path, owner, chain, depth, base);
                continue;
            }
            const int64_t cap = std::min(m_limits.maxMemberSize, left);
            if (const std::optional<MemberFile> file = container.unpackedFile(member, cap)) {
                ++m_report.membersUnpacked;
                m_report.bytesDecoded += file->length;
                inFile(chain, file->path, ByteRange{file->offset, file->length}, spot, depth);
                continue;
            }
            MemberSpill spill;
            if (!container.stream(member, cap, spill) || !spill.error().isEmpty()) {
                m_report.problems.push_back(
                    QStringLiteral("%1 cannot be unpacked (%2)")
                        .arg(Where(chain), spill.error().isEmpty() ? container.lastError() : spill.error()));
                continue;
            }
            ++m_report.membersUnpacked;
            m_report.bytesDecoded += spill.length();
            const std::optional<int64_t> storedAt = container.lastUnpackedAt();
            if (depth == 0 && storedAt && spill.length() > 0)
                m_report.searchedInPlace.push_back({spot.offset + *storedAt, spill.length()});
            if (!spill.file().isEmpty()) {
                inFile(chain, spill.file(), ByteRange{0, spill.length()}, spot, depth);
                continue;
            }
            m_visitor.visitMember(chain, m_url, spill.inMemory(), spot);
            bytes(ByteView(QByteArrayView(spill.inMemory())), QString(), spill.inMemory(), chain, depth + 1);
        }
    }

    // A member whose bytes lie at `range` of the file at `path`: searched
    // there, and the containers in it opened from there.
    void inFile(const QStringList &chain, const QString &path, const ByteRange &range, const ContainerSpot &spot,
                int depth)
    {
        if (range.length <= 0) {
            m_visitor.visitMember(chain, m_url, QByteArray(), spot);
            return;
        }
        const QList<ContainerSpot> found = m_visitor.visitStoredMember(chain, m_url, path, range, spot);
        spots(found, path, QByteArray(), chain, depth + 1, range.offset);
    }

    // A member stored as it is at `range` of the bytes walked: searched
    // there, never copied.
    void inPlace(const ContainerMember &member, const ByteRange &range, const ContainerSpot &spot, const QString &path,
                 const QByteArray &owner, const QStringList &chain, int depth, int64_t base)
    {
        ++m_report.membersUnpacked;
        m_report.bytesDecoded += member.size;
        if (depth == 0)
            m_report.searchedInPlace.push_back(range);
        if (path.isEmpty()) {
            const QByteArray content = QByteArray::fromRawData(owner.constData() + range.offset,
                                                               static_cast<qsizetype>(range.length));
            m_visitor.visitMember(chain, m_url, content, spot);
            bytes(ByteView(QByteArrayView(content)), QString(), content, chain, depth + 1);
            return;
        }
        inFile(chain, path, ByteRange{base + range.offset, range.length}, spot, depth);
    }

    void bytesSpent()
    {
        limit(QStringLiteral("more than %1 bytes unpacked from the source's containers: the rest are skipped")
                  .arg(m_limits.maxDecodedBytes));
    }

    bool stillGoing()
    {
        if (m_stopped)
            return false;
        if (StopRequested()) {
            m_stopped = true;
            return false;
        }
        if (m_report.milliseconds + m_clock.elapsed() > m_limits.maxMilliseconds) {
            limit(QStringLiteral("the source's containers took more than %1 s: the rest are skipped")
                      .arg(m_limits.maxMilliseconds / 1000));
            return false;
        }
        return true;
    }

    // Says a limit once; a limit that ends the walk stops every level.
    void limit(const QString &text, bool ends = true)
    {
        m_report.limitHit = true;
        if (!m_report.problems.contains(text))
            m_report.problems.push_back(text);
        if (ends)
            m_stopped = true;
    }

    ContainerVisitor &m_visitor;
    const ContainerLimits &m_limits;
    QElapsedTimer m_clock;
    ContainerWalkReport m_report;
    QString m_url;  // of the innermost member being read that has one
    bool m_stopped = false;
};

} // namespace

QList<ContainerSpot> ContainerVisitor::visitStoredMember(const QStringList &inside, const QString &url,
                                                         const QString &path, const ByteRange &range,
                                                         const ContainerSpot &container)
{
    QFile file(path);
    QByteArray content;
    if (file.open(QIODevice::ReadOnly) && file.seek(range.offset))
        content = file.read(range.length);
    visitMember(inside, url, content, container);
    return FindContainers(ByteView(QByteArrayView(content)));
}

ContainerLimits ContainerLimitsForSource(int64_t sourceLength)
{
    ContainerLimits limits;
    const int64_t length = std::clamp<int64_t>(sourceLength, 0, kMaxDecodedBytesPerSource);
    limits.maxDecodedBytes = std::min(kMaxDecodedBytesPerSource, 64 * length + (int64_t{256} << 20));
    return limits;
}

ContainerWalkReport WalkContainers(ByteView bytes, const QString &path, ContainerVisitor &visitor,
                                   const ContainerLimits &limits)
{
    Walk walk(visitor, limits);
    // Without a file, the walk reads the caller's bytes in place.
    const QByteArray owner = path.isEmpty() ? QByteArray::fromRawData(reinterpret_cast<const char *>(bytes.data()),
                                                                      static_cast<qsizetype>(bytes.size()))
                                            : QByteArray();
    walk.bytes(bytes, path, owner, {}, 0);
    return walk.report();
}

ContainerWalkReport WalkContainers(const QList<ContainerSpot> &spots, const QString &path,
                                   ContainerVisitor &visitor, const ContainerLimits &limits,
                                   const ContainerWalkReport &earlier)
{
    Walk walk(visitor, limits, earlier);
    walk.spots(spots, path, QByteArray(), {}, 0);
    return walk.report();
}

} // namespace torvane
