/*
 * Serves the mails of a mailbox as members that are read in place. open() has FindMboxMessages
 * locate them and keeps each offset and length in m_messages, at the same position as the member's
 * index. streamMember() looks the mail up there and copies its bytes from m_part to the sink, so
 * open() has to succeed first.
 */
#include "containers/MboxContainer.h"


#include <QByteArray>

#include <algorithm>
#include <cerrno>

namespace torvane {

namespace {

constexpr int64_t kPieceBytes = 256 * 1024;

} // namespace

MboxContainer::MboxContainer(ContainerBytes bytes) : m_bytes(std::move(bytes)) {}

bool MboxContainer::open()
{
    if (const IoResult opened = m_bytes.openPart(m_part); !opened.ok()) {
        setError(opened.describe());
        return false;
    }
    const MboxMessages found = FindMboxMessages(m_part, kMaxContainerMembers);
    if (found.messages.isEmpty()) {
        setError(found.result.ok() ? QStringLiteral("no mail starts the mailbox") : found.result.describe());
        return false;
    }
    for (const MboxMessage &message : found.messages) {
        ContainerMember member;
        member.index = int(m_messages.size());
        member.name = QStringLiteral("mail %1").arg(member.index + 1);
        member.size = message.length;
        addMember(member);
        m_messages.push_back(message);
    }
    if (found.cut)
        addMember({});  // marks the listing as cut
    // A read that failed after some mails were found keeps those mails and still opens; only the
    // error text records it.
    if (!found.result.ok())
        setError(found.result.describe());
    return true;
}

bool MboxContainer::streamMember(const ContainerMember &member, int64_t cap, MemberByteSink &sink)
{
    (void)cap;  // a mail is its declared size
    const MboxMessage &message = m_messages[member.index];
    // An empty mail still gets a one-byte buffer, but the loop never runs for it.
    QByteArray piece(qsizetype(std::min(kPieceBytes, std::max<int64_t>(message.length, 1))), Qt::Uninitialized);
    for (int64_t done = 0; done < message.length;) {
        const PartRead read = m_part.readAt(message.offset + done, piece.data(),
                                            std::min<int64_t>(piece.size(), message.length - done));
        // A short read is fine, since `done` moves by what came; only a count of zero before the
        // declared length fails the member.
        if (read.count == 0) {
            setError(read.ok() ? QStringLiteral("the mailbox ends early") : read.result.describe());
            return false;
        }
        done += read.count;
        if (!sink.take(ByteView(reinterpret_cast<const uint8_t *>(piece.constData()), read.count)))
            break;
    }
    streamedFrom(message.offset);
    return true;
}

} // namespace torvane
