#pragma once
// A PDF read by qpdf in this process: every stream is a member, decoded
// through its filters (Flate, LZW, ASCIIHex, ASCII85, RunLength, with
// predictors) piece by piece; an embedded file or a RichMedia asset is
// named by its file entry (the /Filespec dictionary), any other stream by its object number.
// An encrypted PDF opens when its user password is empty.

#include "containers/Container.h"
#include "containers/ContainerBytes.h"

#include <QList>

#include <memory>

class QPDF;

namespace torvane {

class PdfContainer final : public Container {
public:
    explicit PdfContainer(ContainerBytes bytes);
    ~PdfContainer() override;

    // Lists the streams; false (lastError() says why) when qpdf cannot
    // open the bytes as a PDF, or they need a password.
    bool open();

    QString backendName() const override { return QStringLiteral("qpdf"); }
    std::optional<QByteArray> unpack(const ContainerMember &member, int64_t maxSize) override;
    bool stream(const ContainerMember &member, int64_t maxSize, MemberByteSink &sink) override;
    // Known for a stream without filters in a file without encryption.
    std::optional<int64_t> lastUnpackedAt() const override { return m_lastUnpackedAt; }

private:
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
    std::optional<int64_t> m_lastUnpackedAt;
};

} // namespace torvane
