/*
 * Runs a member's stream into a GatheredMember and moves the bytes out; pieces received before a
 * failure are dropped.
 */
#include "containers/CollectedMember.h"

#include "containers/MemberSinks.h"

namespace torvane {

std::optional<QByteArray> CollectMember(Container &container, const ContainerMember &member, int64_t maxSize)
{
    GatheredMember gathered;
    if (!container.stream(member, maxSize, gathered))
        return std::nullopt;
    return std::move(gathered.bytes);
}

} // namespace torvane
