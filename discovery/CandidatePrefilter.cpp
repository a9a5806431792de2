#include "discovery/CandidatePrefilter.h"

#include "common/ByteView.h"
#include "movies/SwfHeader.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <memory>

namespace torvane {

namespace {

constexpr int64_t kFileHeaderLength = 8;
// Bytes read at a time while walking tag headers or inflating a beginning.
constexpr int64_t kTagPiece = int64_t{16} << 10;
constexpr int64_t kFirstInflatePiece = int64_t{4} << 10;
constexpr int64_t kInflatePiece = int64_t{1} << 20;

// The tag walk of the judge over the source itself, a piece at a time:
// every tag must lie within the declared length, and the walk must end at
// an End tag or exactly there. Plain movies only.
bool TagHeadersHoldTogether(ScanBytes &bytes, int64_t offset, int64_t declared)
{
    const ScanSpan first = bytes.bytesAt(offset, kFileHeaderLength + 1);
    if (first.size <= kFileHeaderLength)
        return false;
    int64_t at = kFileHeaderLength + MovieHeaderLength(first.data[kFileHeaderLength] >> 3);
    for (;;) {
        if (at == declared)
            return true;
        if (declared - at < 2)
            return false;
        const ScanSpan piece = bytes.bytesAt(offset + at, std::min(kTagPiece, declared - at));
        const ByteView tag(piece.data, piece.size);
        const auto code_and_length = tag.u16(0);
        if (!code_and_length)
            return false;
        at += 2;
        const unsigned code = *code_and_length >> 6;
        int64_t length = *code_and_length & 0x3F;
        if (length == 0x3F) {
            const auto long_length = tag.u32(2);
            if (!long_length || declared - at < 4)
                return false;
            length = *long_length;
            at += 4;
        }
        if (code == 0)
            return length == 0;
        if (length > declared - at)
            return false;
        at += length;
    }
}

struct InflateEnd {
    void operator()(z_stream *s) const { inflateEnd(s); }
};

// Inflates the stream after the file header straight from the source, a
// piece at a time and its output thrown away, to find where it ends: the
// bytes from `offset` on that hold the whole stream, 0 when it is damaged or
// would produce more than `capacity`, `extent` when it runs to there.
int64_t CompressedStreamReach(ScanBytes &bytes, int64_t offset, int64_t extent, int64_t capacity)
{
    z_stream s{};
    if (inflateInit(&s) != Z_OK)
        return extent;
    const std::unique_ptr<z_stream, InflateEnd> guard(&s);
    std::array<Bytef, 64 << 10> scratch;
    // Most false candidates fail in their first bytes: small pieces first.
    int64_t piece = kFirstInflatePiece;
    for (int64_t at = kFileHeaderLength; at < extent; piece = std::min(piece * 4, kInflatePiece)) {
        const ScanSpan input = bytes.bytesAt(offset + at, std::min(piece, extent - at));
        if (input.size == 0)
            return 0;
        s.next_in = const_cast<Bytef *>(input.data);
        s.avail_in = static_cast<uInt>(input.size);
        while (s.avail_in > 0) {
            s.next_out = scratch.data();
            s.avail_out = static_cast<uInt>(scratch.size());
            const int rc = inflate(&s, Z_NO_FLUSH);
            if (static_cast<int64_t>(s.total_out) > capacity)
                return 0;
            if (rc == Z_STREAM_END)
                return kFileHeaderLength + static_cast<int64_t>(s.total_in);
            if (rc != Z_OK && rc != Z_BUF_ERROR)
                return 0;
        }
        at += input.size;
    }
    return extent;
}

} // namespace

int64_t BytesWorthReading(ScanBytes &bytes, int64_t offset, int64_t extent)
{
    const ScanSpan header = bytes.bytesAt(offset, kFileHeaderLength);
    if (header.size < kFileHeaderLength)
        return 0;
    // The first rules of the header: a version, a length.
    const int64_t declared = static_cast<int32_t>(ByteView(header.data, header.size).u32(4).value_or(0));
    if (static_cast<int8_t>(header.data[3]) <= 0 || declared <= 0)
        return 0;
    if (header.data[0] != 'C' && header.data[0] != 'c') {
        // All of a plain movie must be there.
        if (extent < declared)
            return 0;
        return TagHeadersHoldTogether(bytes, offset, declared) ? extent : 0;
    }
    // Bytes after the end of the stream play no part in the verdict.
    return CompressedStreamReach(bytes, offset, extent, declared);
}

} // namespace torvane
