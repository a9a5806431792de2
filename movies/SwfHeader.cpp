#include "movies/SwfHeader.h"

#include "common/ByteView.h"
#include "movies/BitReading.h"
#include "movies/LzmaStreams.h"
#include "movies/MovieKind.h"
#include "movies/ZlibStreams.h"

#include <algorithm>
#include <limits>

namespace torvane {

namespace {


HeaderVerdict Reject(HeaderVerdict verdict, const uint8_t *&body, int32_t &body_length,
                     BodyDecoding &decoded)
{
    std::vector<uint8_t>().swap(decoded.bytes);
    decoded.extent = 0;
    body = nullptr;
    body_length = 0;
    return verdict;
}

// A decoder's outcome as a verdict: past the capacity is past the declared
// length, unless the allowance set the capacity lower.
HeaderVerdict VerdictOf(const DecodeResult &result, bool capped_by_allowance)
{
    switch (result.status) {
    case DecodeStatus::Complete:
        return HeaderVerdict::Accepted;
    case DecodeStatus::OverCapacity:
        return capped_by_allowance ? HeaderVerdict::OverBudget : HeaderVerdict::StreamLongerThanDeclared;
    case DecodeStatus::Damaged:
        break;
    }
    return HeaderVerdict::StreamDamaged;
}

// The zlib stream after the 8-byte header, inflated to at most the declared
// length (itself at most INT32_MAX) and the allowance, however far the
// stream would go.
HeaderVerdict DecodeZlib(const uint8_t *signature, const uint8_t *end, int32_t length,
                         BodyDecoding &decoded)
{
    const int64_t capacity = std::min<int64_t>(length, decoded.allowance);
    const DecodeResult result = InflateStream(signature + kFileHeaderLength, end, capacity, decoded.bytes);
    decoded.produced += result.produced;
    decoded.extent = kFileHeaderLength + result.consumed;
    return VerdictOf(result, capacity < length);
}

// The LZMA data after the 17-byte header, all of which must be present,
// decoded to exactly the declared length less the 8-byte header.
HeaderVerdict DecodeLzma(const uint8_t *signature, const uint8_t *end, int32_t length,
                         BodyDecoding &decoded)
{
    const ByteView view(signature, end - signature);
    if (length < kFileHeaderLength)
        return HeaderVerdict::BadLength;
    const std::optional<uint32_t> packed = view.u32(8);
    if (!packed || !view.has(0, kLzmaHeaderLength))
        return HeaderVerdict::TooShort;
    if (!view.has(kLzmaHeaderLength, *packed))
        return HeaderVerdict::TooLittlePresent;
    const uint8_t *properties = signature + 12;
    if (!LzmaPropertiesUsable(properties))
        return HeaderVerdict::BadLzmaProperties;
    const int64_t body_length = int64_t{length} - kFileHeaderLength;
    const int64_t capacity = std::min(body_length, decoded.allowance);
    const uint8_t *data = signature + kLzmaHeaderLength;
    const DecodeResult result = DecodeLzmaBody(properties, data, data + *packed, body_length, capacity,
                                               decoded.bytes);
    decoded.produced += result.produced;
    decoded.extent = kLzmaHeaderLength + int64_t{*packed};
    // Data that end before their stated length do not end where the header
    // says: its compressed-length field lies.
    if (result.status == DecodeStatus::Complete && result.consumed < int64_t{*packed})
        return HeaderVerdict::StreamDamaged;
    return VerdictOf(result, capacity < body_length);
}

} // namespace

HeaderVerdict JudgeSwfHeader(const uint8_t *signature, const uint8_t *end, int64_t source_length,
                             SwfReader &reader, swf_headinf &info, const uint8_t *&body,
                             int32_t &body_length, BodyDecoding &decoded)
{
    if (!signature || end < signature)
        return HeaderVerdict::TooShort;
    const ByteView header(signature, end - signature);
    const std::optional<uint8_t> version_byte = header.u8(3);
    const std::optional<uint32_t> length_field = header.u32(4);
    if (!version_byte || !length_field)
        return HeaderVerdict::TooShort;

    const auto version = static_cast<int8_t>(*version_byte);
    if (version <= 0)
        return HeaderVerdict::BadVersion;
    info.compression = MovieCompression::None;
    info.version = version;

    const auto length = static_cast<int32_t>(*length_field);
    if (length <= 0)
        return HeaderVerdict::BadLength;
    info.file_length = length;

    // Plausibility: a plain movie cannot be more than five times its
    // source. A compressed one can: zlib and LZMA shrink flat bitmaps and
    // padding far more, so there decoding decides, within the decode budget.
    // From a fifth of INT32_MAX on, no 32-bit length can fail this, and 5 x
    // the length could overflow.
    const MovieCompression compression = CompressionOfSignature(signature[0]);
    if (compression == MovieCompression::None && source_length < std::numeric_limits<int32_t>::max() / 5
        && int64_t{length} > 5 * source_length)
        return HeaderVerdict::LongerThanFiveSources;

    // At least a fifth of a plain movie must be present. A compressed
    // movie may shrink more than five times, so there decoding of the bytes
    // present decides instead.
    if (compression == MovieCompression::None && int64_t{length} / 5 > header.size())
        return HeaderVerdict::TooLittlePresent;

    const uint8_t *header_end = nullptr;
    if (compression == MovieCompression::None) {
        body = signature + kFileHeaderLength;
        header_end = end;
        decoded.extent = length;
    } else {
        info.compression = compression;
        const HeaderVerdict verdict = compression == MovieCompression::Zlib
                                          ? DecodeZlib(signature, end, length, decoded)
                                          : DecodeLzma(signature, end, length, decoded);
        if (verdict != HeaderVerdict::Accepted)
            return Reject(verdict, body, body_length, decoded);
        body = decoded.bytes.data();
        body_length = static_cast<int32_t>(decoded.bytes.size());
        header_end = body + decoded.bytes.size();
    }

    BitCursor cursor{body, header_end, reader.bit_offset, false};
    ReadFrameRect(cursor, info);
    if (cursor.overrun)
        return Reject(HeaderVerdict::MovieHeaderCutOff, body, body_length, decoded);
    if (info.x_max <= info.x_min || info.y_max <= info.y_min)
        return Reject(HeaderVerdict::EmptyRectangle, body, body_length, decoded);

    if (cursor.bit_offset != 0) {
        ++cursor.byte;
        cursor.bit_offset = 0;
    }
    const ByteView rest(cursor.byte, header_end - cursor.byte);
    const std::optional<uint8_t> rate = rest.u8(1);
    const std::optional<uint16_t> count = rest.u16(2);
    if (!rate || !count)
        return Reject(HeaderVerdict::MovieHeaderCutOff, body, body_length, decoded);
    info.frame_rate = *rate;
    info.frame_count = *count;
    // The fifth that a plain movie must have present, for a compressed one
    // decoded: a stream that ends far short of the length it declares is no
    // movie, however well it compressed.
    if (compression != MovieCompression::None
        && int64_t{length} / 5 > kFileHeaderLength + static_cast<int64_t>(decoded.bytes.size()))
        return Reject(HeaderVerdict::TooLittlePresent, body, body_length, decoded);
    return HeaderVerdict::Accepted;
}

bool ReadSwfHeader(const uint8_t *signature, const uint8_t *end, int64_t source_length,
                   SwfReader &reader, swf_headinf &info, const uint8_t *&body,
                   int32_t &body_length, BodyDecoding &decoded)
{
    return JudgeSwfHeader(signature, end, source_length, reader, info, body, body_length, decoded)
           == HeaderVerdict::Accepted;
}

} // namespace torvane
