/*
 * Holds what the back ends share: the counted way into unpackWhole(), the bounded member list, and
 * the checks that turn a declared size into an output limit.
 */
#include "containers/Container.h"

namespace torvane {

namespace {

// One counter per thread, so it needs no lock and other threads' calls do not show in it.
thread_local int64_t tl_unpackCalls = 0;

} // namespace

std::optional<QByteArray> Container::unpack(const ContainerMember &member, int64_t maxSize)
{
    ++tl_unpackCalls;
    return unpackWhole(member, maxSize);
}

int64_t Container::unpackCallsOnThisThread()
{
    return tl_unpackCalls;
}

bool Container::addMember(ContainerMember member)
{
    if (m_members.size() >= kMaxContainerMembers) {
        // A listing of exactly the limit is not marked as cut; the first member beyond it is.
        m_membersCut = true;
        return false;
    }
    m_members.push_back(std::move(member));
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
    // An undeclared size is -1, so it passes the test above and maxSize applies. A declared size
    // of 0 gives a cap of 0.
    return member.size >= 0 ? member.size : maxSize;
}

} // namespace torvane
