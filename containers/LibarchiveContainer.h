#pragma once
// Containers read by libarchive in this process: ZIP, 7z, RAR 5, CAB,
// ISO 9660, TAR (plain or compressed), XAR, LZH, and single gzip, bzip2 and
// xz streams. Only the reader of the container's own format sees the bytes.

#include "containers/ArchivePart.h"
#include "containers/Container.h"
#include "containers/ContainerBytes.h"
#include "containers/ContainerFormat.h"
#include "containers/LibarchiveStream.h"

#include <QSet>

#include <future>
#include <memory>

namespace torvane {

// True when libarchive is asked to read `format` here.
bool LibarchiveReads(ContainerFormat format);

class LibarchiveContainer final : public Container {
public:
    LibarchiveContainer(ContainerFormat format, ContainerBytes bytes);
    // Waits for a member being unpacked ahead.
    ~LibarchiveContainer() override;

    // Lists the members; false (lastError() says why) when libarchive
    // cannot open the bytes as the format or lists nothing, and when the
    // header of a 7z or XAR archive would cost more than kMaxHeaderCost
    // or cannot be judged.
    bool open();
    // The header's entries, when it was refused for its cost; else 0.
    int64_t refusedEntries() const { return m_refusedEntries; }
    // Its header needs a password: no reader can list it without one.
    bool encryptedHeader() const { return m_encryptedHeader; }

    QString backendName() const override { return QStringLiteral("libarchive"); }
    // Fastest in archive order: a later member goes on from the last one.
    std::optional<int64_t> lastUnpackedAt() const override { return m_lastUnpackedAt; }
    std::optional<int64_t> storedAt(const ContainerMember &member) override;
    bool stream(const ContainerMember &member, int64_t maxSize, MemberByteSink &sink) override;

protected:
    std::optional<QByteArray> unpackWhole(const ContainerMember &member, int64_t maxSize) override;

private:
    // What unpacking one member came to.
    struct Unpacked {
        std::optional<QByteArray> content;
        std::optional<int64_t> at;  // where it lies, when stored as it is
        QString error;
    };
    Unpacked unpackFromStream(const ContainerMember &member, int64_t cap);
    // Unpacks the member after `member` on a thread of its own, while the
    // caller searches this one: for members stored as they are (an image's
    // files), whose reading then takes a second core instead of waiting.
    void unpackNextAhead(const ContainerMember &member, int64_t maxSize);
    // The member unpacked ahead, when it is `member` and fits `cap`;
    // else nothing, and what was unpacked ahead is dropped.
    std::optional<Unpacked> takeAhead(const ContainerMember &member, int64_t cap);
    bool headerFits();

    ContainerFormat m_format;
    ContainerBytes m_bytes;
    ArchivePart m_part;
    std::unique_ptr<LibarchiveStream> m_stream;
    std::optional<int64_t> m_lastUnpackedAt;
    std::future<Unpacked> m_ahead;
    int m_aheadIndex = -1;
    // Members whose data have holes (a sparse TAR entry): never in place.
    QSet<int> m_sparse;
    int64_t m_refusedEntries = 0;
    bool m_encryptedHeader = false;
};

} // namespace torvane
