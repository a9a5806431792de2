#include "containers/XarTocProbe.h"

#include <zlib.h>

#include <QByteArrayView>

#include <algorithm>
#include <vector>

namespace torvane {

namespace {

// libarchive keeps a record with a dozen strings for each file it reads
// from the XML, all of them before the first is listed.
constexpr int64_t kCostPerFile = 1536;
constexpr int64_t kHeaderSize = 28;
constexpr size_t kPiece = 64 * 1024;

uint64_t BigEndian(const uint8_t *bytes, int count)
{
    uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// Counts "<file" element starts in XML that arrives a piece at a time. A
// "<file" inside a comment or text counts too: the count may only be high.
class FileTagCounter {
public:
    int64_t count = 0;

    void feed(const char *data, size_t size)
    {
        m_carry.append(data, qsizetype(size));
        const QByteArrayView text(m_carry);
        qsizetype at = 0;
        while ((at = text.indexOf("<file", at)) >= 0) {
            if (at + 5 >= text.size())
                break;
            const char next = text[at + 5];
            if (next == ' ' || next == '>' || next == '/' || next == '\t' || next == '\n' || next == '\r')
                ++count;
            at += 5;
        }
        // A tag cut by the piece's end is counted with the next piece.
        m_carry = m_carry.right(5);
    }

private:
    QByteArray m_carry;
};

} // namespace

HeaderCost ProbeXarToc(const ArchivePart &part, int64_t length)
{
    uint8_t header[kHeaderSize];
    const PartRead got = part.readAt(0, header, kHeaderSize);
    if (!got.ok() || got.count != kHeaderSize || BigEndian(header, 4) != 0x78617221)
        return {};
    const int64_t tocAt = int64_t(BigEndian(header + 4, 2));
    const uint64_t packed = BigEndian(header + 8, 8);
    const uint64_t declared = BigEndian(header + 16, 8);
    if (tocAt < kHeaderSize || tocAt > length || packed > uint64_t(length - tocAt))
        return {};
    if (declared > uint64_t(kMaxHeaderCost))
        return {HeaderVerdict::TooCostly, 0, int64_t(std::min<uint64_t>(declared, INT64_MAX))};

    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return {};
    std::vector<uint8_t> in(kPiece);
    std::vector<char> out(kPiece);
    FileTagCounter files;
    int64_t read = 0;
    int64_t decoded = 0;
    int status = Z_OK;
    HeaderCost cost;
    while (status == Z_OK) {
        if (stream.avail_in == 0) {
            const int64_t piece = std::min<int64_t>(int64_t(kPiece), int64_t(packed) - read);
            const PartRead chunk = piece > 0 ? part.readAt(tocAt + read, in.data(), piece) : PartRead{};
            if (!chunk.ok() || chunk.count <= 0)
                break;
            read += chunk.count;
            stream.next_in = in.data();
            stream.avail_in = uInt(chunk.count);
        }
        stream.next_out = reinterpret_cast<Bytef *>(out.data());
        stream.avail_out = uInt(out.size());
        status = inflate(&stream, Z_NO_FLUSH);
        const size_t produced = out.size() - stream.avail_out;
        decoded += int64_t(produced);
        files.feed(out.data(), produced);
        if (decoded + files.count * kCostPerFile > kMaxHeaderCost) {
            cost.verdict = HeaderVerdict::TooCostly;
            break;
        }
        if (status == Z_BUF_ERROR && stream.avail_in == 0)
            status = Z_OK;  // wants more input
    }
    inflateEnd(&stream);
    cost.entries = files.count;
    cost.bytes = decoded;
    if (cost.verdict != HeaderVerdict::TooCostly)
        cost.verdict = status == Z_STREAM_END ? HeaderVerdict::Fits : HeaderVerdict::Unknown;
    return cost;
}

} // namespace torvane
