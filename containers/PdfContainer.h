#pragma once
// A PDF read by qpdf in this process: every stream is a member, decoded
// through its filters (Flate, LZW, ASCIIHex, ASCII85, RunLength, with
// predictors) piece by piece; an embedded file or a RichMedia asset is
// named by its file entry (the /Filespec dictionary), any other stream by its object number.
// An encrypted PDF opens when its user password is empty.

#include "containers/ContainerBytes.h"
#include "containers/StreamingContainer.h"

#include <QList>

#include <memory>

class QPDF;

namespace torvane {

class PdfContainer final : public StreamingContainer {
public:
    explicit PdfContainer(ContainerBytes bytes);
    ~PdfContainer() override;

    // Lists the streams; false (lastError() says why) when qpdf cannot
    // open the bytes as a PDF, or they need a password.
    bool open();

    QString backendName() const override { return QStringLiteral("qpdf"); }

private:
    // A stream's bytes lie where they are known for one without filters
    // in a file without encryption.
    qsizetype readableMembers() const override { return m_pdf ? m_streams.size() : 0; }
    bool streamMember(const ContainerMember &member, int64_t cap, MemberByteSink &sink) override;

    struct ObjectId {
        int number;
        int generation;
    };
    ContainerBytes m_bytes;
    std::unique_ptr<QPDF> m_pdf;
    // Where a stream without filters in a file without encryption lies, as
    // qpdf parsed it.
    std::optional<int64_t> unfilteredAt(const ObjectId &id);

    QList<ObjectId> m_streams;  // by member index
};

} // namespace torvane
