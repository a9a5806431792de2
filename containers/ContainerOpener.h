#pragma once
// Opens a container found in a source with the back ends that read its
// format, most trusted first: our RAR reader for RAR 4, libarchive in
// process where it reads the format, 7-Zip out of process where libarchive
// does not or fails, innoextract for Inno Setup.

#include "containers/Container.h"
#include "containers/ContainerBytes.h"
#include "containers/ContainerFormat.h"

#include <memory>

namespace torvane {

// The opened container, its members listed; nothing when no back end reads
// it, with every back end's reason in `error`. `maxMemberSize` caps each
// file that a back end unpacking into a folder may write. `refused` is set
// when the container is certainly one but its header declares more than
// can be listed (HeaderCost.h): then no back end was asked.
std::unique_ptr<Container> OpenContainer(ContainerFormat format, const ContainerBytes &bytes,
                                         int64_t maxMemberSize, QString &error, bool *refused = nullptr);

} // namespace torvane
