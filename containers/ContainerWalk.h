#pragma once
// Opens every container found in a source's bytes and hands each member's
// bytes on, then looks for containers in those bytes too, to a bounded
// depth. Limits are enforced here and each one hit is said in the report.

#include "common/ByteView.h"
#include "containers/ContainerFinder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace torvane {

// Containers inside containers, at most: ISO › installer › ZIP › movie is
// three; a container holding itself ends here.
inline constexpr int kMaxContainerDepth = 5;
// Bytes unpacked from all containers of one source, together, at most: a
// ZIP bomb, nested or overlapping, ends here. A source is allowed less
// (see ContainerLimitsForSource).
inline constexpr int64_t kMaxDecodedBytesPerSource = int64_t{4} << 30;
// Time spent opening the containers of one source.
inline constexpr int64_t kMaxContainerMillisecondsPerSource = int64_t{10} * 60 * 1000;
// Containers opened for one source.
inline constexpr int kMaxContainersPerSource = 2000;

struct ContainerLimits {
    int maxDepth = kMaxContainerDepth;
    int64_t maxMemberSize = int64_t{256} << 20;
    int64_t maxDecodedBytes = kMaxDecodedBytesPerSource;
    int64_t maxMilliseconds = kMaxContainerMillisecondsPerSource;
    int maxContainers = kMaxContainersPerSource;
};

// The limits for the containers of a source of `sourceLength` bytes: it
// may unpack 64 times its length and 256 MiB more (real installers and
// archives unpack to a few times their size), at most
// kMaxDecodedBytesPerSource. A small bomb then ends after a few hundred
// MiB instead of 4 GiB.
ContainerLimits ContainerLimitsForSource(int64_t sourceLength);

// Receives each member's bytes while the walk holds them.
class ContainerVisitor {
public:
    virtual ~ContainerVisitor() = default;
    // `inside` names the members that lead to these bytes, outermost first,
    // this member last; `url` is the address of the innermost of them that
    // has one (empty when none has); `container` is where the container
    // holding it lies in the bytes around it.
    virtual void visitMember(const QStringList &inside, const QString &url, const QByteArray &bytes,
                             const ContainerSpot &container) = 0;
};

struct ContainerWalkReport {
    int containersOpened = 0;
    int membersUnpacked = 0;
    int64_t bytesDecoded = 0;
    bool limitHit = false;     // depth, members, bytes, time or containers
    QStringList problems;      // one sentence each, for the user
    // Spots found by signature that no back end reads: most are no
    // container at all (a signature by chance in a program), so these are
    // for the log rather than the user.
    QStringList unreadable;
    // The containers opened in the walked bytes themselves (not in members).
    QList<ContainerSpot> opened;
    // Where the members of those containers that were stored as they are
    // lie in the walked bytes, each handed to the visitor and searched for
    // containers: no search of the walked bytes needs to look there again.
    // (Where a bound cut a member's search short, the walked bytes' search
    // would only list again what the member's gave, under no member.)
    QList<ByteRange> searchedInPlace;
    int64_t milliseconds = 0;  // spent walking
};

// Walks the containers in `bytes`. When `path` names the file whose whole
// content `bytes` are, containers are read from the file in place (out of
// process readers get the file itself); else from memory. `bytes` must
// stay valid during the walk.
ContainerWalkReport WalkContainers(ByteView bytes, const QString &path, ContainerVisitor &visitor,
                                   const ContainerLimits &limits = {});

// Walks the containers at `spots` of the file at `path` (found there by
// ContainerSearch), read from the file in place. A second walk of the same
// source goes on from the report of the first: the limits hold for both
// together, and the report returned covers both.
ContainerWalkReport WalkContainers(const QList<ContainerSpot> &spots, const QString &path,
                                   ContainerVisitor &visitor, const ContainerLimits &limits = {},
                                   const ContainerWalkReport &earlier = {});

} // namespace torvane
