#include "movies/TagStream.h"

#include "common/ByteView.h"
#include "movies/SwfHeader.h"

#include <algorithm>

namespace torvane {

namespace {
constexpr unsigned kDefineBinaryData = 87;
} // namespace

bool TagStreamHoldsTogether(const uint8_t *body, int64_t available, const swf_headinf &info,
                            int64_t *tags_walked, bool *binary_data)
{
    const int64_t declared = int64_t{info.file_length} - 8;
    // The walk sees only the bytes both present and declared.
    const ByteView tags(body, std::max<int64_t>(0, std::min(declared, available)));
    int64_t at = MovieHeaderLength(info.rect_bits);
    for (;;) {
        if (at == declared)
            return true;
        const std::optional<uint16_t> code_and_length = tags.u16(at);
        if (!code_and_length)
            return false;
        at += 2;
        if (tags_walked)
            ++*tags_walked;
        const unsigned code = *code_and_length >> 6;
        int64_t length = *code_and_length & 0x3F;
        if (length == 0x3F) {
            const std::optional<uint32_t> long_length = tags.u32(at);
            if (!long_length)
                return false;
            length = *long_length;
            at += 4;
        }
        if (code == 0)
            return length == 0;  // an End tag has no body; anything else is noise
        if (code == kDefineBinaryData && binary_data)
            *binary_data = true;
        if (!tags.has(at, length))
            return false;
        at += length;
    }
}

} // namespace torvane
