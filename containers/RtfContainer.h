#pragma once
// An RTF document: each embedded object's native data is a member ("object
// 1 (ShockwaveFlash.ShockwaveFlash.10)"), decoded from its hex digits in
// pieces. An OLE 2 object's native data is a compound file, which the walk
// then opens as one.

#include "containers/ArchivePart.h"
#include "containers/ContainerBytes.h"
#include "containers/StreamingContainer.h"
#include "containers/RtfObjects.h"

namespace torvane {

class RtfContainer final : public StreamingContainer {
public:
    explicit RtfContainer(ContainerBytes bytes);

    // Finds the embedded objects; false (lastError() says why) when the
    // bytes cannot be read.
    bool open();

    QString backendName() const override { return QStringLiteral("RTF"); }

private:
    qsizetype readableMembers() const override { return m_objects.size(); }
    bool streamMember(const ContainerMember &member, int64_t cap, MemberByteSink &sink) override;

    ContainerBytes m_bytes;
    ArchivePart m_part;
    QList<RtfObject> m_objects;  // by member index
};

} // namespace torvane
