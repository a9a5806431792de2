#pragma once
// A mailbox: each mail, after its envelope line, is a member as it lies
// ("mail 1", "mail 2", ...), read in pieces; the walk opens each as a mail.

#include "containers/ArchivePart.h"
#include "containers/ContainerBytes.h"
#include "containers/StreamingContainer.h"
#include "containers/MboxMessages.h"

namespace torvane {

class MboxContainer final : public StreamingContainer {
public:
    explicit MboxContainer(ContainerBytes bytes);

    // Finds the mails; false (lastError() says why) when the bytes cannot
    // be read or hold no envelope line at their start.
    bool open();

    QString backendName() const override { return QStringLiteral("mailbox"); }

private:
    qsizetype readableMembers() const override { return m_messages.size(); }
    bool streamMember(const ContainerMember &member, int64_t cap, MemberByteSink &sink) override;

    ContainerBytes m_bytes;
    ArchivePart m_part;
    QList<MboxMessage> m_messages;  // by member index
};

} // namespace torvane
