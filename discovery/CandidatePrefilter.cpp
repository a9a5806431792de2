#include "discovery/CandidatePrefilter.h"

#include "common/ByteView.h"
#include "discovery/DeferredHeaders.h"
#include "movies/HarmanMovie.h"
#include "movies/LzmaStreams.h"
#include "movies/MovieKind.h"
#include "movies/SwfHeader.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

namespace torvane {

namespace {

// Bytes read at a time while walking tag headers or inflating a beginning.
constexpr int64_t kTagPiece = int64_t{16} << 10;
constexpr int64_t kFirstInflatePiece = int64_t{4} << 10;
// A zlib stream's first piece: what a deferred candidate's kept bytes hold
// after its file header, where a false stream fails.
constexpr int64_t kFirstZlibPiece = DeferredHeaders::kKeptLength - kFileHeaderLength;
constexpr int64_t kInflatePiece = int64_t{1} << 20;
// Output of an LZMA stream decoded before it is taken for real.
constexpr size_t kLzmaLookedAt = 64 << 10;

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
int64_t CompressedStreamReach(ScanBytes &bytes, int64_t offset, int64_t extent, int64_t capacity,
                              ScanBudget &budget)
{
    z_stream s{};
    if (inflateInit(&s) != Z_OK)
        return extent;
    const std::unique_ptr<z_stream, InflateEnd> guard(&s);
    std::array<Bytef, 64 << 10> scratch;
    // A refused stream costs the budget what it cost to decode; one passed
    // on is charged when it is judged.
    const auto refused = [&] {
        budget.takeDecoded(static_cast<int64_t>(s.total_out));
        return int64_t{0};
    };
    // Most false candidates fail in their first bytes: small pieces first.
    int64_t piece = kFirstZlibPiece;
    for (int64_t at = kFileHeaderLength; at < extent; piece = std::min(piece * 4, kInflatePiece)) {
        const ScanSpan input = bytes.bytesAt(offset + at, std::min(piece, extent - at));
        if (input.size == 0)
            return refused();
        s.next_in = const_cast<Bytef *>(input.data);
        s.avail_in = static_cast<uInt>(input.size);
        while (s.avail_in > 0) {
            s.next_out = scratch.data();
            s.avail_out = static_cast<uInt>(scratch.size());
            const int rc = inflate(&s, Z_NO_FLUSH);
            if (static_cast<int64_t>(s.total_out) > capacity)
                return refused();
            if (rc == Z_STREAM_END)
                return kFileHeaderLength + static_cast<int64_t>(s.total_in);
            if (rc != Z_OK && rc != Z_BUF_ERROR)
                return refused();
        }
        at += input.size;
    }
    return extent;
}

struct LzmaEnd {
    void operator()(lzma_stream *s) const { lzma_end(s); }
};

// Decodes the beginning of an LZMA movie's data straight from the source,
// with a dictionary no larger than the output looked at (distances cannot
// reach further back), its output thrown away: false when it fails there,
// which is where false candidates fail. A stream that gets that far is
// read whole and judged.
bool LzmaBeginningDecodes(ScanBytes &bytes, int64_t offset, int64_t extent, int64_t body_length,
                          ScanBudget &budget)
{
    std::array<uint8_t, kLzmaLookedAt> scratch;
    lzma_filter filter{LZMA_FILTER_LZMA1, nullptr};
    const ScanSpan header = bytes.bytesAt(offset, kLzmaHeaderLength);
    if (header.size < kLzmaHeaderLength || body_length < 0
        || lzma_properties_decode(&filter, nullptr, header.data + 12, 5) != LZMA_OK)
        return false;
    auto *options = static_cast<lzma_options_lzma *>(filter.options);
    // The length is known; an end marker right after it is allowed.
    filter.id = LZMA_FILTER_LZMA1EXT;
    options->dict_size = std::max<uint32_t>(std::min<uint32_t>(options->dict_size, scratch.size()),
                                            LZMA_DICT_SIZE_MIN);
    options->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    options->ext_size_low = static_cast<uint32_t>(body_length);
    options->ext_size_high = static_cast<uint32_t>(uint64_t(body_length) >> 32);
    const lzma_filter filters[] = {filter, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_stream s = LZMA_STREAM_INIT;
    const lzma_ret started = lzma_raw_decoder(&s, filters);
    std::free(options);
    if (started != LZMA_OK)
        return false;
    const std::unique_ptr<lzma_stream, LzmaEnd> guard(&s);
    const auto room = static_cast<size_t>(std::min<int64_t>(body_length, int64_t(scratch.size())));
    s.next_out = scratch.data();
    s.avail_out = room;
    int64_t piece = kFirstInflatePiece;
    for (int64_t at = kLzmaHeaderLength; s.avail_out > 0; piece = std::min(piece * 4, kInflatePiece)) {
        const bool last = extent - at <= piece;
        const ScanSpan input = bytes.bytesAt(offset + at, std::min(piece, extent - at));
        if (input.size == 0 && !last)
            break;
        s.next_in = input.data;
        s.avail_in = static_cast<size_t>(input.size);
        lzma_ret rc = LZMA_OK;
        while (rc == LZMA_OK && s.avail_out > 0 && (s.avail_in > 0 || last))
            rc = lzma_code(&s, last ? LZMA_FINISH : LZMA_RUN);
        if (rc == LZMA_STREAM_END || (rc == LZMA_OK && s.avail_out == 0))
            return true;
        if (rc != LZMA_OK || last)
            break;
        at += input.size;
    }
    budget.takeDecoded(static_cast<int64_t>(s.total_out));
    return false;
}

// A movie the AIR SDK encrypted shows nothing of itself until decrypted:
// its first block, under the key stored after its body, tells whether it
// is one, before the whole of it is read. Three small reads.
bool HarmanMovieWorthReading(ScanBytes &bytes, int64_t offset, int64_t extent)
{
    constexpr int64_t kLayoutHeader = 12;
    std::array<uint8_t, kLayoutHeader> header{};
    std::array<uint8_t, 16> block{};
    std::array<uint8_t, 32> key{};
    const ScanSpan head = bytes.bytesAt(offset, kLayoutHeader);
    if (head.size < kLayoutHeader)
        return false;
    std::copy(head.data, head.data + kLayoutHeader, header.begin());
    const std::optional<int64_t> encrypted = HarmanMovieExtent(header.data(), kLayoutHeader);
    if (!encrypted || *encrypted > extent)
        return false;
    const ScanSpan first = bytes.bytesAt(offset + kLayoutHeader, int64_t{block.size()});
    if (first.size < int64_t{block.size()})
        return false;
    std::copy(first.data, first.data + block.size(), block.begin());
    const ScanSpan stored = bytes.bytesAt(offset + *encrypted - int64_t{key.size()}, int64_t{key.size()});
    if (stored.size < int64_t{key.size()})
        return false;
    std::copy(stored.data, stored.data + key.size(), key.begin());
    return HarmanBodyStartsWell(header.data(), kLayoutHeader, block.data(), key.data());
}

} // namespace

int64_t BytesWorthReading(ScanBytes &bytes, int64_t offset, int64_t extent, ScanBudget &budget)
{
    if (HarmanMovieWorthReading(bytes, offset, extent))
        return extent;
    const ScanSpan header = bytes.bytesAt(offset, kLzmaHeaderLength);
    if (header.size < kFileHeaderLength)
        return 0;
    // The first rules of the header: a version, a length.
    const ByteView view(header.data, header.size);
    const int64_t declared = static_cast<int32_t>(view.u32(4).value_or(0));
    if (static_cast<int8_t>(header.data[3]) <= 0 || declared <= 0)
        return 0;
    switch (CompressionOfSignature(header.data[0])) {
    case MovieCompression::None:
        // All of a plain movie must be there.
        if (extent < declared)
            return 0;
        return TagHeadersHoldTogether(bytes, offset, declared) ? extent : 0;
    case MovieCompression::Zlib:
        break;
    case MovieCompression::Lzma:
        // All of an LZMA movie's data must be there, under usable properties.
        if (header.size < kLzmaHeaderLength || extent < kLzmaHeaderLength + int64_t{view.u32(8).value_or(0)}
            || !LzmaPropertiesUsable(header.data + 12))
            return 0;
        return LzmaBeginningDecodes(bytes, offset, extent, declared - kFileHeaderLength, budget) ? extent : 0;
    }
    // Bytes after the end of the stream play no part in the verdict.
    return CompressedStreamReach(bytes, offset, extent, declared, budget);
}

} // namespace torvane
