/*
 * Puts shared checks in front of a back end's decoding: the output cap is settled first, then the
 * index, and only then does `streamMember` run. Unpacking whole collects a member through the same
 * object.
 */
#include "containers/StreamingContainer.h"

#include "containers/CollectedMember.h"

namespace torvane {

std::optional<QByteArray> StreamingContainer::unpackWhole(const ContainerMember &member, int64_t maxSize)
{
    return CollectMember(*this, member, maxSize);
}

bool StreamingContainer::stream(const ContainerMember &member, int64_t maxSize, MemberByteSink &sink)
{
    // Cleared before any check, so a refused or failed call can't leave the previous member's
    // offset behind.
    m_lastUnpackedAt.reset();
    const std::optional<int64_t> cap = outputCap(member, maxSize);
    if (!cap)
        return false;
    if (member.index < 0 || member.index >= readableMembers()) {
        setError(QStringLiteral("no such member"));
        return false;
    }
    return streamMember(member, *cap, sink);
}

} // namespace torvane
