/*
 * Finds which files of a RAR 5 archive are encrypted by walking its headers, without unpacking
 * anything. Each round reads a header's size, then the header itself, looks for an encryption
 * record in a file header's extra area, and jumps over the data to the next header. Files are
 * numbered from 0 in archive order, and the result holds those numbers. The walk ends at the first
 * header it cannot read or accept, and what was found until then is returned.
 */
#include "containers/Rar5Encryption.h"

#include <optional>
#include <vector>

namespace torvane {

namespace {

constexpr int64_t kSignatureSize = 8;
// RAR 5 limits a header to 2 MiB.
constexpr int64_t kMaxHeaderSize = int64_t{2} << 20;
constexpr uint64_t kFileHeader = 2;
constexpr uint64_t kEndOfArchive = 5;
constexpr uint64_t kExtraArea = 0x01;
constexpr uint64_t kDataArea = 0x02;
constexpr uint64_t kEncryptionRecord = 0x01;

// RAR 5's variable-length integer: seven bits a byte, low bits first.
class Fields {
public:
    Fields(const std::vector<uint8_t> &bytes, size_t at, size_t end) : m_bytes(bytes), m_at(at), m_end(end) {}

    // The bytes 0x85 0x01 give 5 + (1 << 7) = 133. Nothing is returned when the range ends, or ten
    // bytes pass, before a byte with a clear top bit.
    std::optional<uint64_t> number()
    {
        uint64_t value = 0;
        for (int shift = 0; shift < 70 && m_at < m_end; shift += 7) {
            const uint8_t byte = m_bytes[m_at++];
            value |= uint64_t(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0)
                return value;
        }
        return std::nullopt;
    }
    size_t at() const { return m_at; }
    bool skipTo(uint64_t offset)
    {
        if (offset > m_end)
            return false;
        m_at = size_t(offset);
        return true;
    }

private:
    const std::vector<uint8_t> &m_bytes;
    size_t m_at;
    size_t m_end;
};

// True when the extra area [at, end) holds an encryption record.
bool HasEncryptionRecord(const std::vector<uint8_t> &header, size_t at, size_t end)
{
    Fields extra(header, at, end);
    while (extra.at() < end) {
        const size_t start = extra.at();
        const auto size = extra.number();
        if (!size || *size == 0 || *size > end - extra.at())
            return false;
        // The size counts from just after its own field and includes the type, so the next
        // record's start is fixed before the type is read. Records of other types can then be
        // skipped without knowing their layout.
        const size_t next = extra.at() + size_t(*size);
        const auto type = extra.number();
        if (type && *type == kEncryptionRecord)
            return true;
        if (next <= start || !extra.skipTo(next))
            return false;
    }
    return false;
}

} // namespace

QSet<int> Rar5EncryptedMembers(const ArchivePart &part, int64_t length, int maxMembers)
{
    QSet<int> encrypted;
    int files = 0;
    int64_t at = kSignatureSize;
    std::vector<uint8_t> header;
    while (files < maxMembers && at + 7 <= length) {
        // CRC32, then the header's size: at most three bytes for 2 MiB.
        uint8_t lead[7];
        if (part.readAt(at, lead, sizeof lead).count != int64_t(sizeof lead))
            break;
        const std::vector<uint8_t> leadBytes(lead + 4, lead + 7);
        Fields sizeField(leadBytes, 0, leadBytes.size());
        const auto size = sizeField.number();
        if (!size || *size == 0 || int64_t(*size) > kMaxHeaderSize)
            break;
        // The size field's own length varies, so the body starts after the bytes it really used.
        // For a header at 8 with a one-byte size of 13, the body is 13 to 26, and 100 bytes of
        // data put the next header at 126.
        const int64_t body = at + 4 + int64_t(sizeField.at());
        if (int64_t(*size) > length - body)
            break;
        header.resize(size_t(*size));
        if (part.readAt(body, header.data(), int64_t(*size)).count != int64_t(*size))
            break;
        Fields fields(header, 0, header.size());
        const auto type = fields.number();
        const auto flags = fields.number();
        // The two sizes are present only if their flags are set, and in this order. An absent one
        // counts as 0; an empty optional means it could not be read.
        const auto extraSize = flags && (*flags & kExtraArea) ? fields.number() : std::optional<uint64_t>(0);
        const auto dataSize = flags && (*flags & kDataArea) ? fields.number() : std::optional<uint64_t>(0);
        if (!type || !flags || !extraSize || !dataSize || *extraSize > header.size() || *type == kEndOfArchive)
            break;
        if (*type == kFileHeader) {
            // The extra area is the header's tail: with 60 bytes and an extra size of 20 it starts
            // at 40. The check above keeps this subtraction from wrapping.
            if (HasEncryptionRecord(header, header.size() - size_t(*extraSize), header.size()))
                encrypted.insert(files);
            // Files without encryption are counted too, so the numbers stay in step with the
            // archive's file order.
            ++files;
        }
        // Checked before the cast to a signed type, so a huge stated size cannot turn negative and
        // send the walk backwards.
        if (*dataSize > uint64_t(length))
            break;
        at = body + int64_t(*size) + int64_t(*dataSize);
    }
    return encrypted;
}

} // namespace torvane
