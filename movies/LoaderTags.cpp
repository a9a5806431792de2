#include "movies/LoaderTags.h"

#include "common/ByteView.h"
#include "movies/SwfHeader.h"

#include <algorithm>
#include <cstring>

namespace torvane {

namespace {

enum : unsigned {
    kDoAction = 12,
    kDoInitAction = 59,
    kDoAbcOld = 72,
    kDoAbc = 82,
    kDefineBinaryData = 87,
};

// The id and the 4 reserved bytes before a DefineBinaryData's data.
constexpr int64_t kBinaryDataHeader = 6;

bool IsCode(unsigned code)
{
    return code == kDoAction || code == kDoInitAction || code == kDoAbcOld || code == kDoAbc;
}

bool NamesLoadBytes(const uint8_t *bytes, int64_t length)
{
    static constexpr char kName[] = "loadBytes";
    return ::memmem(bytes, static_cast<size_t>(length), kName, sizeof kName - 1) != nullptr;
}

} // namespace

LoaderTags ReadLoaderTags(const uint8_t *body, int64_t available, const swf_headinf &info, int64_t smallest)
{
    LoaderTags found;
    const ByteView tags(body, std::max<int64_t>(0, std::min(available, int64_t{info.file_length} - 8)));
    int64_t at = MovieHeaderLength(info.rect_bits);
    while (const std::optional<uint16_t> code_and_length = tags.u16(at)) {
        ++found.tags_walked;
        at += 2;
        int64_t length = *code_and_length & 0x3F;
        if (length == 0x3F) {
            const std::optional<uint32_t> long_length = tags.u32(at);
            if (!long_length)
                break;
            length = *long_length;
            at += 4;
        }
        const unsigned code = *code_and_length >> 6;
        if (code == 0 || !tags.has(at, length))
            break;
        if (code == kDefineBinaryData && length - kBinaryDataHeader >= std::max<int64_t>(1, smallest))
            found.payloads.append({*tags.u16(at), at + kBinaryDataHeader, length - kBinaryDataHeader});
        else if (IsCode(code) && !found.names_load_bytes)
            found.names_load_bytes = NamesLoadBytes(body + at, length);
        at += length;
    }
    return found;
}

} // namespace torvane
