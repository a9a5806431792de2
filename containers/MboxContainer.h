#pragma once
// A mailbox: each mail, after its envelope line, is a member as it lies
// ("mail 1", "mail 2", ...), read in pieces; the walk opens each as a mail.

#include "containers/ArchivePart.h"
#include "containers/Container.h"
#include "containers/ContainerBytes.h"
#include "containers/MboxMessages.h"

namespace torvane {

class MboxContainer final : public Container {
public:
    explicit MboxContainer(ContainerBytes bytes);

    // Finds the mails; false (lastError() says why) when the bytes cannot
    // be read or hold no envelope line at their start.
    bool open();

    QString backendName() const override { return QStringLiteral("mailbox"); }
    std::optional<QByteArray> unpack(const ContainerMember &member, int64_t maxSize) override;
    bool stream(const ContainerMember &member, int64_t maxSize, MemberByteSink &sink) override;
    std::optional<int64_t> lastUnpackedAt() const override { return m_lastAt; }

private:
    ContainerBytes m_bytes;
    ArchivePart m_part;
    QList<MboxMessage> m_messages;  // by member index
    std::optional<int64_t> m_lastAt;
};

} // namespace torvane
