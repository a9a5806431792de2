#include "movies/MovieCodeStrings.h"

#include "movies/AbcStrings.h"
#include "movies/ActionStrings.h"
#include "movies/AttachedActions.h"

#include <optional>

namespace torvane {

namespace {

// The tags that hold code or name the files a movie imports.
enum CodeTag : uint16_t {
    kTagEnd = 0, kTagDefineButton = 7, kTagDoAction = 12, kTagPlaceObject2 = 26, kTagDefineButton2 = 34,
    kTagDefineSprite = 39, kTagImportAssets = 57, kTagDoInitAction = 59, kTagPlaceObject3 = 70,
    kTagImportAssets2 = 71,
    kTagDoAbcPlain = 72,  // the ABC alone, as the first Flash 9 players read it
    kTagDoAbc = 82,       // flags and a name before the ABC
};

// Sprites hold no sprites in a movie an authoring tool writes; one more
// level is read for good measure, and no more.
constexpr int kDeepestSprite = 2;

struct TagWalk {
    int version = 0;
    CodeStrings strings;
    CodeStrings imports;

    void tags(ByteView bytes, int depth)
    {
        int64_t offset = 0;
        while (!strings.full()) {
            const std::optional<uint16_t> header = bytes.u16(offset);
            if (!header)
                return;
            const uint16_t code = *header >> 6;
            int64_t length = *header & 0x3f;
            offset += 2;
            if (length == 0x3f) {
                const std::optional<uint32_t> longLength = bytes.u32(offset);
                if (!longLength)
                    return;
                length = *longLength;
                offset += 4;
            }
            if (code == kTagEnd || !bytes.has(offset, length))
                return;
            tag(code, bytes.range(offset, length), depth);
            offset += length;
        }
    }

    void tag(uint16_t code, ByteView body, int depth)
    {
        switch (code) {
        case kTagDoAction: ReadActionStrings(body, strings); break;
        case kTagDoInitAction: ReadActionStrings(body.range(2, body.size() - 2), strings); break;
        case kTagDefineButton: ReadButtonActionStrings(body, strings); break;
        case kTagDefineButton2: ReadButton2ActionStrings(body, strings); break;
        case kTagPlaceObject2: ReadPlaceObject2ActionStrings(body, version, strings); break;
        case kTagPlaceObject3: ReadPlaceObject3ActionStrings(body, version, strings); break;
        case kTagDoAbcPlain: ReadAbcStrings(body, strings); break;
        case kTagDoAbc:
            if (const std::optional<QByteArrayView> name = ReadCString(body, 4)) {
                const int64_t abc = 4 + name->size() + 1;
                ReadAbcStrings(body.range(abc, body.size() - abc), strings);
            }
            break;
        case kTagImportAssets:
        case kTagImportAssets2:
            if (const std::optional<QByteArrayView> url = ReadCString(body, 0)) {
                imports.add(*url);
                strings.add(*url);
            }
            break;
        case kTagDefineSprite:
            if (depth < kDeepestSprite)
                tags(body.range(4, body.size() - 4), depth + 1);  // sprite id, frame count
            break;
        default: break;
        }
    }
};

// Bytes of the movie header before the first tag: the frame rectangle
// (5 bits of width, four fields of that width), frame rate and count.
std::optional<int64_t> MovieHeaderLength(ByteView body)
{
    const std::optional<uint8_t> first = body.u8(0);
    if (!first)
        return std::nullopt;
    const int bits = 5 + 4 * (*first >> 3);
    return (bits + 7) / 8 + 4;
}

} // namespace

MovieCodeStrings ReadMovieCodeStrings(ByteView body, int version)
{
    const std::optional<int64_t> header = MovieHeaderLength(body);
    if (!header || !body.has(*header, 0))
        return {};
    TagWalk walk;
    walk.version = version;
    walk.tags(body.range(*header, body.size() - *header), 0);
    return {walk.strings.strings(), walk.imports.strings()};
}

} // namespace torvane
