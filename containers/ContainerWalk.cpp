/*
 * Walks containers depth first: the spots found in a run of bytes are opened in turn, and each
 * member unpacked goes to the visitor and is then searched the same way, one level deeper. One
 * Walk carries the report, the clock and the stop flag through all levels, so the limits on bytes,
 * time and containers hold for the whole source. A container or member that cannot be read is
 * noted and the walk goes on. A stop request, or one of those three limits, ends it at every
 * level.
 */
#include "containers/ContainerWalk.h"

#include "common/StopRequest.h"
#include "containers/ContainerFinder.h"
#include "containers/ContainerOpener.h"

#include <QElapsedTimer>

#include <algorithm>
#include <utility>

namespace torvane {

namespace {

QString Where(const QStringList &inside)
{
    return inside.isEmpty() ? QStringLiteral("the source") : inside.join(QStringLiteral(" › "));
}

class Walk {
public:
    // Starts from the report of an earlier walk, whose containers, bytes and milliseconds have
    // then already used up part of the limits.
    Walk(ContainerVisitor &visitor, const ContainerLimits &limits, const ContainerWalkReport &earlier = {})
        : m_visitor(visitor), m_limits(limits), m_report(earlier)
    {
        m_clock.start();
    }

    void bytes(ByteView view, const QString &path, const QByteArray &owner, const QStringList &inside, int depth)
    {
        spots(FindContainers(view), path, owner, inside, depth);
    }

    void spots(const QList<ContainerSpot> &found, const QString &path, const QByteArray &owner,
               const QStringList &inside, int depth)
    {
        QList<ContainerSpot> opened;
        for (const ContainerSpot &spot : found) {
            if (m_stopped)
                return;
            // Only containers that did open hide the spots within them: a spot inside one that
            // could not be read is still tried. This counts on an outer spot coming before its
            // inner ones.
            if (std::any_of(opened.begin(), opened.end(),
                            [&](const ContainerSpot &outer) { return SpotInside(spot, outer); }))
                continue;  // read as part of the container around it
            // Depth 0 is the source itself, so with a maximum of 5 the spots at depths 0 to 4 are
            // opened and one at depth 5 is only reported. The walk then goes on with the next
            // member one level up.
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
            // Only the source itself can have a path. A member's bytes are in memory alone, and
            // its spots' offsets count from the start of `owner`.
            const ContainerBytes range = path.isEmpty()
                                             ? ContainerBytes::InMemory(owner, spot.offset, spot.length)
                                             : ContainerBytes::InFile(path, spot.offset, spot.length);
            QString error;
            bool refused = false;
            const std::unique_ptr<Container> container =
                OpenContainer(spot.format, range, m_limits.maxMemberSize, error, &refused);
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
            // Counted only once open, so signatures found by chance do not use up the container
            // limit, though the time spent on them counts.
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
            members(*container, spot, inside, depth);
        }
    }

    // Adds this walk's time to a copy: m_report must keep the earlier time alone, because
    // stillGoing() adds the clock to it at each check.
    ContainerWalkReport report() const
    {
        ContainerWalkReport report = m_report;
        report.milliseconds += m_clock.elapsed();
        return report;
    }

private:
    void members(Container &container, const ContainerSpot &spot, const QStringList &inside, int depth)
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
            // A member over the member cap is refused on its own, with its
            // size: the size may be a lie, and the members after it are read
            // all the same. Within the cap, one that would take the source
            // past its bytes ends the walk.
            const int64_t left = m_limits.maxDecodedBytes - m_report.bytesDecoded;
            // With 100 MiB left and a member cap of 256 MiB, a member of 150 MiB ends the walk,
            // while one stated as 300 MiB goes on to unpack(), which gets 100 MiB as its bound.
            if (left <= 0 || (member.size > left && member.size <= m_limits.maxMemberSize)) {
                limit(QStringLiteral("more than %1 bytes unpacked from the source's containers: the rest are skipped")
                          .arg(m_limits.maxDecodedBytes));
                return;
            }
            const std::optional<QByteArray> content =
                container.unpack(member, std::min(m_limits.maxMemberSize, left));
            if (!content) {
                m_report.problems.push_back(QStringLiteral("%1 cannot be unpacked (%2)")
                                                .arg(Where(chain), container.lastError()));
                continue;
            }
            ++m_report.membersUnpacked;
            m_report.bytesDecoded += content->size();
            const std::optional<int64_t> storedAt = container.lastUnpackedAt();
            // Only at depth 0 do the spot's offsets count in the walked bytes. A container at 1000
            // with 500 bytes stored 60 bytes into it gives the range of 500 bytes at 1060.
            if (depth == 0 && storedAt && !content->isEmpty())
                m_report.searchedInPlace.push_back({spot.offset + *storedAt, content->size()});
            // The members inside this one were served from its address
            // unless they name their own.
            const QString outerUrl = std::exchange(m_url, member.url.isEmpty() ? m_url : member.url);
            m_visitor.visitMember(chain, m_url, *content, spot);
            // The view and the owner both refer to `content`, which lives until this call returns,
            // so the containers inside are read from memory.
            bytes(ByteView(QByteArrayView(*content)), QString(), *content, chain, depth + 1);
            // Put back, or the next member without an address of its own would be given this
            // one's.
            m_url = outerUrl;
        }
    }

    // Asked before a container is opened and before a member is unpacked, so a single long unpack
    // is not cut short from here. A stop request ends the walk without adding a problem, as it is
    // not a limit.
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
    // Held by reference: the caller's limits must outlive the walk.
    const ContainerLimits &m_limits;
    QElapsedTimer m_clock;
    ContainerWalkReport m_report;
    QString m_url;  // of the innermost member being read that has one
    bool m_stopped = false;
};

} // namespace

ContainerLimits ContainerLimitsForSource(int64_t sourceLength)
{
    ContainerLimits limits;
    // Clamped before the multiplication, so 64 * length cannot overflow and a negative length
    // counts as 0. A source of 1 MiB may unpack 64 + 256 = 320 MiB; from 60 MiB on, the 4 GiB cap
    // holds.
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

// `path` must name the file here: no bytes are passed in, so the owner given to the walk is empty.
ContainerWalkReport WalkContainers(const QList<ContainerSpot> &spots, const QString &path,
                                   ContainerVisitor &visitor, const ContainerLimits &limits,
                                   const ContainerWalkReport &earlier)
{
    Walk walk(visitor, limits, earlier);
    walk.spots(spots, path, QByteArray(), {}, 0);
    return walk.report();
}

} // namespace torvane
