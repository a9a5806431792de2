#include "containers/Container.h"

#include <algorithm>

namespace torvane {

bool Container::addMember(ContainerMember member)
{
    if (m_members.size() >= kMaxContainerMembers) {
        m_membersCut = true;
        return false;
    }
    m_members.push_back(std::move(member));
    return true;
}

bool Container::stream(const ContainerMember &member, int64_t maxSize, MemberByteSink &sink)
{
    const std::optional<QByteArray> bytes = unpack(member, std::min(maxSize, kMaxMemberHeld));
    if (!bytes)
        return false;
    sink.take(ByteView(QByteArrayView(*bytes)));
    return true;
}

std::optional<int64_t> Container::outputCap(const ContainerMember &member, int64_t maxSize)
{
    if (member.isEncrypted) {
        setError(QStringLiteral("the member is encrypted"));
        return std::nullopt;
    }
    if (!member.hasBytes()) {
        setError(QStringLiteral("the member is no file"));
        return std::nullopt;
    }
    if (member.size > maxSize) {
        setError(QStringLiteral("the member's %1 bytes are over the limit of %2").arg(member.size).arg(maxSize));
        return std::nullopt;
    }
    return member.size >= 0 ? member.size : maxSize;
}

} // namespace torvane
