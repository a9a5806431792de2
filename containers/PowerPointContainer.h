#pragma once
// A PowerPoint 97-2003 "PowerPoint Document" stream: each embedded object
// it keeps zlib-compressed (an OLE object's compound file) is a member,
// inflated in pieces. Objects kept as they are lie in the stream's own
// bytes, searched with it.

#include "containers/ArchivePart.h"
#include "containers/ContainerBytes.h"
#include "containers/StreamingContainer.h"
#include "containers/PowerPointRecords.h"

namespace torvane {

class PowerPointContainer final : public StreamingContainer {
public:
    explicit PowerPointContainer(ContainerBytes bytes);

    // Finds the compressed objects; false (lastError() says why) when the
    // bytes cannot be read.
    bool open();

    QString backendName() const override { return QStringLiteral("PowerPoint"); }

private:
    qsizetype readableMembers() const override { return m_objects.size(); }
    bool streamMember(const ContainerMember &member, int64_t cap, MemberByteSink &sink) override;

    ContainerBytes m_bytes;
    ArchivePart m_part;
    QList<PptCompressedObject> m_objects;  // by member index
};

} // namespace torvane
