/*
 * Walks the top-level records of a PowerPoint stream by their headers, stepping over each body by
 * its stated length. One walk decides whether bytes are such a stream and is strict about types
 * and the exact end; the other collects compressed objects and stops quietly at a header it cannot
 * read. Both share HeaderAt(), which works on anything with u16() and u32().
 */
#include "containers/PowerPointRecords.h"

#include "common/ByteView.h"
#include "common/WindowedReads.h"

namespace torvane {

namespace {

constexpr int64_t kHeaderBytes = 8;
constexpr uint16_t kContainerVersion = 0xF;

struct RecordHeader {
    uint16_t version = 0;
    uint16_t instance = 0;
    uint16_t type = 0;
    uint32_t length = 0;
};

template <class Bytes>
std::optional<RecordHeader> HeaderAt(const Bytes &bytes, int64_t at)
{
    const auto versionInstance = bytes.u16(at);
    const auto type = bytes.u16(at + 2);
    const auto length = bytes.u32(at + 4);
    if (!versionInstance || !type || !length)
        return std::nullopt;
    // The first field packs two values: 0x001F gives version 0xF and instance 1.
    return RecordHeader{uint16_t(*versionInstance & 0xF), uint16_t(*versionInstance >> 4), *type, *length};
}

// ArchivePart's reads in the shape the checks read.
class PartFields {
public:
    explicit PartFields(const ArchivePart &part) : m_part(part) {}
    int64_t size() const { return m_part.length(); }
    std::optional<uint16_t> u16(int64_t at) const { return field(at, 2).u16(0); }
    std::optional<uint32_t> u32(int64_t at) const { return field(at, 4).u32(0); }
    bool failed() const { return m_failed; }

private:
    // The bytes at `at`, copied; fewer at the end or when the read fails.
    ByteView field(int64_t at, int64_t length) const
    {
        const PartRead read = m_part.readAt(at, m_bytes, length);
        if (!read.ok())
            m_failed = true;
        return ByteView(m_bytes, read.count);
    }

    // One buffer serves all reads, so a view from field() holds only until the next call; u16()
    // and u32() decode it at once. m_failed stays set after a failed read, which tells an error
    // from a plain end of data.
    const ArchivePart &m_part;
    mutable uint8_t m_bytes[8] = {};
    mutable bool m_failed = false;
};

} // namespace

template <class Bytes>
bool IsPowerPointDocumentStream(const Bytes &bytes)
{
    bool userEdit = false;
    int records = 0;
    int64_t at = 0;
    while (at < bytes.size()) {
        const std::optional<RecordHeader> header = HeaderAt(bytes, at);
        if (!header || header->type < kPptFirstRecordType || header->type > kPptLastRecordType)
            return false;
        if (records == 0 && header->version != kContainerVersion)
            return false;
        if (++records > kMaxPptTopLevelRecords)
            return false;
        userEdit = userEdit || header->type == kPptUserEditAtom;
        at += kHeaderBytes + header->length;
    }
    // A last record reaching past the end leaves `at` beyond size() and is refused. Empty input
    // fails too, as no UserEditAtom was seen.
    return at == bytes.size() && userEdit;
}

// The template's body is in this file, so other files can link only against the types instantiated
// here.
template bool IsPowerPointDocumentStream(const ByteView &);
template bool IsPowerPointDocumentStream(const WindowedReads &);

std::optional<QList<PptCompressedObject>> FindPptCompressedObjects(const ArchivePart &part, int maxObjects)
{
    const PartFields fields(part);
    QList<PptCompressedObject> objects;
    for (int64_t at = 0; at + kHeaderBytes <= part.length() && objects.size() < maxObjects;) {
        const std::optional<RecordHeader> header = HeaderAt(fields, at);
        if (!header)
            break;
        // The body starts with the 4-byte decompressed size, then the zlib data. A record at 1000
        // with length 504 gives offset 1012 and length 500, and the next header is read at 1512.
        // The minimum of 4 keeps the length from going negative.
        if (header->type == kPptExOleObjStg && header->instance == 1 && header->length >= 4) {
            if (const auto size = fields.u32(at + kHeaderBytes))
                objects.push_back({at + kHeaderBytes + 4, int64_t(header->length) - 4, int64_t(*size)});
        }
        at += kHeaderBytes + header->length;
    }
    if (fields.failed())
        return std::nullopt;
    return objects;
}

} // namespace torvane
