#pragma once
// A member's bytes gathered whole from the pieces a back end's stream()
// hands over: unpack() for back ends that decode in pieces.

#include "containers/Container.h"

namespace torvane {

// The pieces `container` streams of `member`, joined; nothing (with the
// container's lastError()) when the stream fails.
std::optional<QByteArray> CollectMember(Container &container, const ContainerMember &member, int64_t maxSize);

} // namespace torvane
