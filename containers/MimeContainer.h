#pragma once
// A mail or a saved web page (MHTML), parsed by GMime in place: every leaf
// part is a member, named by its file name or the last level of its
// Content-Location, with the absolute address that Content-Location gives;
// its bytes are decoded from base64, quoted-printable or uuencoding piece by
// piece. Attached mails are read as parts of this one.

#include "containers/ArchivePart.h"
#include "containers/ContainerBytes.h"
#include "containers/StreamingContainer.h"

#include <QList>

typedef struct _GMimeMessage GMimeMessage;
typedef struct _GMimePart GMimePart;
typedef struct _GMimeObject GMimeObject;
class QUrl;

namespace torvane {

// Multiparts and attached mails one mail may hold, at most, counted
// before GMime parses it (its parser descends into each).
inline constexpr int kMaxMimeNesting = 100;

class MimeContainer final : public StreamingContainer {
public:
    explicit MimeContainer(ContainerBytes bytes);
    ~MimeContainer() override;
    MimeContainer(const MimeContainer &) = delete;
    MimeContainer &operator=(const MimeContainer &) = delete;

    // Parses the mail and lists its parts; false (lastError() says why)
    // when the bytes cannot be read, nest too deep or hold no mail.
    bool open();

    QString backendName() const override { return QStringLiteral("GMime"); }

private:
    qsizetype readableMembers() const override { return m_parts.size(); }
    bool streamMember(const ContainerMember &member, int64_t cap, MemberByteSink &sink) override;

    void list(GMimeObject *object, const QUrl &base, int depth);

    ContainerBytes m_bytes;
    ArchivePart m_part;            // read by the parsed mail's streams: kept while it lives
    GMimeMessage *m_message = nullptr;
    QList<GMimePart *> m_parts;    // by member index
};

} // namespace torvane
