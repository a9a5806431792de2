#include "movies/SwfHeader.h"

#include "movies/BitReading.h"
#include "movies/ZlibStreams.h"

#include <limits>

namespace torvane {

namespace {

constexpr int64_t kFileHeaderLength = 8;

int32_t ReadLe32(const uint8_t *p)
{
    const uint32_t v = uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16)
                       | (uint32_t{p[3]} << 24);
    return static_cast<int32_t>(v);
}

bool Reject(const uint8_t *&body, int32_t &body_length, std::vector<uint8_t> &inflated)
{
    inflated.clear();
    inflated.shrink_to_fit();
    body = nullptr;
    body_length = 0;
    return false;
}

} // namespace

bool ReadSwfHeader(const uint8_t *signature, const uint8_t *end, int64_t source_length,
                   SwfReader &reader, swf_headinf &info, const uint8_t *&body,
                   int32_t &body_length, std::vector<uint8_t> &inflated)
{
    if (!signature || end < signature || end - signature < kFileHeaderLength)
        return false;

    const auto version = static_cast<int8_t>(signature[3]);
    if (version <= 0)
        return false;
    info.compressed = 0;
    info.version = version;

    const int32_t length = ReadLe32(signature + 4);
    if (length <= 0)
        return false;
    info.file_length = length;

    // Plausibility: a movie cannot be more than five times its source. From
    // a fifth of INT32_MAX on, no 32-bit length can fail this, and 5 x the
    // length could overflow.
    if (source_length < std::numeric_limits<int32_t>::max() / 5 && int64_t{length} > 5 * source_length)
        return false;

    const bool compressed = signature[0] == 'C' || signature[0] == 'c';
    // At least a fifth of a plain movie must be present. A compressed
    // movie may shrink more than five times, so there inflation of the bytes
    // present decides instead.
    if (!compressed && int64_t{length} / 5 > end - signature)
        return false;

    const uint8_t *header_end = nullptr;
    if (compressed) {
        info.compressed = 1;
        // The largest movie we inflate is its declared length: at most
        // INT32_MAX, and at most five times the source below a fifth of
        // that. Inflation stops there, however far the stream would go.
        if (!InflateStream(signature + kFileHeaderLength, end, length, inflated))
            return Reject(body, body_length, inflated);
        body = inflated.data();
        body_length = static_cast<int32_t>(inflated.size());
        header_end = body + inflated.size();
    } else {
        body = signature + kFileHeaderLength;
        header_end = end;
    }

    BitCursor cursor{body, header_end, reader.bit_offset, false};
    ReadFrameRect(cursor, info);
    if (cursor.overrun || info.x_max <= info.x_min || info.y_max <= info.y_min)
        return Reject(body, body_length, inflated);

    if (cursor.bit_offset != 0) {
        ++cursor.byte;
        cursor.bit_offset = 0;
    }
    if (header_end - cursor.byte < 4)
        return Reject(body, body_length, inflated);
    info.frame_rate = cursor.byte[1];
    info.frame_count = cursor.byte[2] | (cursor.byte[3] << 8);
    return true;
}

} // namespace torvane
