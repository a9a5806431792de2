/*
 * Presents a single browser cache entry as a container with one member, the response body. Opening
 * reads only the two ends of the entry, where the parsers find its fields, and keeps the resulting
 * layout and content encoding. Streaming then reads the body at the place the layout gives and
 * decodes it, so it needs an open that succeeded.
 */
#include "containers/CacheEntryContainer.h"

#include "containers/CacheKeys.h"
#include "containers/ContentDecoding.h"
#include "containers/PieceReads.h"
#include "containers/StoredBody.h"
#include "containers/WebCacheChecks.h"

#include <algorithm>

namespace torvane {

namespace {

// What the fields after a Firefox body may take: the chunk hashes of a
// body of 16 GiB, the header, the key and the metadata's elements.
constexpr int64_t kEntryTail = 128 * 1024 + kMaxCacheKeyLength + kMaxCacheMetadata;

std::optional<QByteArray> ReadRange(const ArchivePart &part, int64_t offset, int64_t length)
{
    QByteArray bytes(static_cast<qsizetype>(length), Qt::Uninitialized);
    const PartRead read = part.readAt(offset, bytes.data(), length);
    if (!read.ok() || read.count != length)
        return std::nullopt;
    return bytes;
}

} // namespace

CacheEntryContainer::CacheEntryContainer(ContainerFormat format, ContainerBytes bytes)
    : m_format(format), m_bytes(std::move(bytes))
{
}

bool CacheEntryContainer::open()
{
    // Opening again would otherwise list the body twice.
    m_members.clear();
    if (const IoResult opened = m_bytes.openPart(m_part); !opened) {
        setError(opened.describe());
        return false;
    }
    const int64_t length = std::min(m_bytes.length(), m_part.length());
    PieceReads reads(length);
    const int64_t headLength = std::min(length, kChromiumSimpleRecordSize + kMaxCacheKeyLength);
    // Neither end is longer than the entry, so the tail's offset cannot be negative. In a short
    // entry the two overlap: one of 1000 bytes has its tail start at 0.
    const int64_t tailLength = std::min(length, kEntryTail);
    const auto head = ReadRange(m_part, 0, headLength);
    const auto tail = ReadRange(m_part, length - tailLength, tailLength);
    if (!head || !tail) {
        setError(QStringLiteral("the entry cannot be read"));
        return false;
    }
    reads.add(0, *head);
    reads.add(length - tailLength, *tail);
    const auto layout = m_format == ContainerFormat::FirefoxCacheEntry ? ReadFirefoxCacheEntry(reads)
                                                                        : ReadChromiumSimpleCacheEntry(reads);
    if (!layout) {
        setError(QStringLiteral("its fields make no %1").arg(ContainerFormatName(m_format)));
        return false;
    }
    m_layout = *layout;
    m_contentEncoding = HttpHeaderValue(QByteArrayView(m_layout.responseHead), "Content-Encoding");
    ContainerMember body;
    body.index = 0;
    body.url = m_layout.url;
    body.name = UrlFileName(m_layout.url);
    if (body.name.isEmpty())
        body.name = QStringLiteral("index");
    // The layout knows only the stored length. For an encoded body that is not the member's size,
    // which is given as -1.
    body.size = ContentDecoding(QByteArrayView(m_contentEncoding)).identity() ? m_layout.bodyLength : -1;
    addMember(std::move(body));
    return true;
}

bool CacheEntryContainer::streamMember(const ContainerMember &member, int64_t cap, MemberByteSink &sink)
{
    (void)member;  // the body, the one member
    // Offsets here count from the start of the body, and a short read is a failure.
    const auto read = [this](int64_t at, char *into, int64_t count) {
        const PartRead got = m_part.readAt(m_layout.bodyOffset + at, into, count);
        return got.ok() && got.count == count;
    };
    QString error;
    if (!StreamStoredBody(read, m_layout.bodyLength, QByteArrayView(m_contentEncoding), cap, sink, error)) {
        setError(error);
        return false;
    }
    // Only an unencoded body is streamed byte for byte as it lies in the part; decoded bytes have
    // no offset there.
    if (ContentDecoding(QByteArrayView(m_contentEncoding)).identity())
        streamedFrom(m_layout.bodyOffset);
    return true;
}

} // namespace torvane
