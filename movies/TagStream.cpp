#include "movies/TagStream.h"

#include "movies/SwfHeader.h"

#include <algorithm>

namespace torvane {

bool TagStreamHoldsTogether(const uint8_t *body, int64_t available, const swf_headinf &info)
{
    const int64_t declared = int64_t{info.file_length} - 8;
    const int64_t limit = std::min(declared, available);
    int64_t at = MovieHeaderLength(info.rect_bits);
    for (;;) {
        if (at == declared)
            return true;
        if (limit - at < 2)
            return false;
        const unsigned code_and_length = body[at] | (body[at + 1] << 8);
        at += 2;
        const unsigned code = code_and_length >> 6;
        int64_t length = code_and_length & 0x3F;
        if (length == 0x3F) {
            if (limit - at < 4)
                return false;
            length = int64_t{body[at]} | (int64_t{body[at + 1]} << 8) | (int64_t{body[at + 2]} << 16)
                     | (int64_t{body[at + 3]} << 24);
            at += 4;
        }
        if (code == 0)
            return length == 0;  // an End tag has no body; anything else is noise
        if (length > limit - at)
            return false;
        at += length;
    }
}

} // namespace torvane
