#pragma once
// A PowerPoint 97-2003 "PowerPoint Document" stream: each embedded object
// it keeps zlib-compressed (an OLE object's compound file) is a member,
// inflated in pieces. Objects kept as they are lie in the stream's own
// bytes, searched with it.

#include "containers/ArchivePart.h"
#include "containers/Container.h"
#include "containers/ContainerBytes.h"
#include "containers/PowerPointRecords.h"

namespace torvane {

class PowerPointContainer final : public Container {
public:
    explicit PowerPointContainer(ContainerBytes bytes);

    // Finds the compressed objects; false (lastError() says why) when the
    // bytes cannot be read.
    bool open();

    QString backendName() const override { return QStringLiteral("PowerPoint"); }
    std::optional<QByteArray> unpack(const ContainerMember &member, int64_t maxSize) override;
    bool stream(const ContainerMember &member, int64_t maxSize, MemberByteSink &sink) override;

private:
    ContainerBytes m_bytes;
    ArchivePart m_part;
    QList<PptCompressedObject> m_objects;  // by member index
};

} // namespace torvane
