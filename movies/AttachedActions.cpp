#include "movies/AttachedActions.h"

#include "movies/ActionStrings.h"
#include "movies/BitReading.h"

#include <optional>

namespace torvane {

namespace {

// The fields a PlaceObject2 or PlaceObject3 holds, by its first flag byte
// (bit 0, "moves", has no field of its own) ...
enum PlaceFlag : uint8_t {
    kHasCharacter = 0x02, kHasMatrix = 0x04, kHasColorTransform = 0x08, kHasRatio = 0x10,
    kHasName = 0x20, kHasClipDepth = 0x40, kHasClipActions = 0x80,
};
// ... and by PlaceObject3's second.
enum PlaceFlag2 : uint8_t {
    kHasFilterList = 0x01, kHasBlendMode = 0x02, kHasCacheAsBitmap = 0x04,
    kHasClassName = 0x08, kHasImage = 0x10, kHasVisible = 0x20,
};

// Clip event flag bit (32-bit form) after which a key code byte follows.
constexpr uint32_t kClipEventKeyPress = 0x00020000;

// Bytes a bit-packed record takes from `offset`: the caller reads its
// fields with `read`, which must leave the cursor after the last one.
template <typename Read>
std::optional<int64_t> BitRecordLength(ByteView body, int64_t offset, Read read)
{
    if (!body.has(offset, 1))
        return std::nullopt;
    BitCursor cursor{body.data() + offset, body.data() + body.size(), 0, false};
    read(cursor);
    if (cursor.overrun)
        return std::nullopt;
    return (cursor.byte - (body.data() + offset)) + (cursor.bit_offset > 0 ? 1 : 0);
}

std::optional<int64_t> MatrixLength(ByteView body, int64_t offset)
{
    return BitRecordLength(body, offset, [](BitCursor &cursor) {
        for (int pair = 0; pair < 2; ++pair) {  // scale, then rotate/skew
            if (ReadUnsignedBits(cursor, 1)) {
                const int bits = int(ReadUnsignedBits(cursor, 5));
                ReadUnsignedBits(cursor, bits);
                ReadUnsignedBits(cursor, bits);
            }
        }
        const int bits = int(ReadUnsignedBits(cursor, 5));
        ReadUnsignedBits(cursor, bits);
        ReadUnsignedBits(cursor, bits);
    });
}

std::optional<int64_t> ColorTransformWithAlphaLength(ByteView body, int64_t offset)
{
    return BitRecordLength(body, offset, [](BitCursor &cursor) {
        const bool add = ReadUnsignedBits(cursor, 1);
        const bool multiply = ReadUnsignedBits(cursor, 1);
        const int bits = int(ReadUnsignedBits(cursor, 4));
        for (int i = 0; i < 4 * (int(add) + int(multiply)); ++i)
            ReadUnsignedBits(cursor, bits);
    });
}

// Bytes of one filter of a PlaceObject3 filter list, from its type byte.
std::optional<int64_t> FilterLength(ByteView body, int64_t offset)
{
    const std::optional<uint8_t> type = body.u8(offset);
    if (!type)
        return std::nullopt;
    switch (*type) {
    case 0: return 1 + 23;  // drop shadow
    case 1: return 1 + 9;   // blur
    case 2: return 1 + 15;  // glow
    case 3: return 1 + 27;  // bevel
    case 4:                 // gradient glow
    case 7: {               // gradient bevel: colours and ratios, then 19 bytes
        const std::optional<uint8_t> colours = body.u8(offset + 1);
        return colours ? std::optional<int64_t>(1 + 1 + *colours * 5 + 19) : std::nullopt;
    }
    case 5: {  // convolution: a matrix of X by Y floats
        const std::optional<uint8_t> x = body.u8(offset + 1);
        const std::optional<uint8_t> y = body.u8(offset + 2);
        return x && y ? std::optional<int64_t>(1 + 2 + 8 + int64_t{*x} * *y * 4 + 5) : std::nullopt;
    }
    case 6: return 1 + 80;  // colour matrix
    default: return std::nullopt;
    }
}

// Moves `offset` past `length` bytes; false when they are not there.
bool Skip(ByteView body, int64_t &offset, std::optional<int64_t> length)
{
    if (!length || !body.has(offset, *length))
        return false;
    offset += *length;
    return true;
}

// The fields PlaceObject2 and PlaceObject3 share after the character id,
// up to the clip depth; false when one does not lie inside the body.
bool SkipPlacement(ByteView body, int64_t &offset, uint8_t flags)
{
    if ((flags & kHasCharacter) && !Skip(body, offset, 2))
        return false;
    if ((flags & kHasMatrix) && !Skip(body, offset, MatrixLength(body, offset)))
        return false;
    if ((flags & kHasColorTransform) && !Skip(body, offset, ColorTransformWithAlphaLength(body, offset)))
        return false;
    if ((flags & kHasRatio) && !Skip(body, offset, 2))
        return false;
    if (flags & kHasName) {
        const std::optional<QByteArrayView> name = ReadCString(body, offset);
        if (!name)
            return false;
        offset += name->size() + 1;
    }
    return !(flags & kHasClipDepth) || Skip(body, offset, 2);
}

void ClipActions(ByteView body, int64_t offset, int version, CodeStrings &strings)
{
    const int flagBytes = version >= 6 ? 4 : 2;
    offset += 2 + flagBytes;  // reserved, then every event's flags together
    while (!strings.full()) {
        const std::optional<uint32_t> events =
            flagBytes == 4 ? body.u32(offset) : std::optional<uint32_t>(body.u16(offset));
        const std::optional<uint32_t> size = body.u32(offset + flagBytes);
        if (!events || *events == 0 || !size || !body.has(offset + flagBytes + 4, *size))
            return;
        offset += flagBytes + 4;
        const int64_t keyCode = flagBytes == 4 && (*events & kClipEventKeyPress) ? 1 : 0;
        if (*size >= keyCode)
            ReadActionStrings(body.range(offset + keyCode, *size - keyCode), strings);
        offset += *size;
    }
}

} // namespace

void ReadButtonActionStrings(ByteView body, CodeStrings &strings)
{
    int64_t offset = 2;  // button id
    for (;;) {
        const std::optional<uint8_t> flags = body.u8(offset);
        if (!flags)
            return;
        ++offset;
        if (*flags == 0)
            break;
        offset += 4;  // character id, depth
        if (!Skip(body, offset, MatrixLength(body, offset)))
            return;
    }
    ReadActionStrings(body.range(offset, body.size() - offset), strings);
}

void ReadButton2ActionStrings(ByteView body, CodeStrings &strings)
{
    // The first condition's offset counts from its own field.
    const std::optional<uint16_t> first = body.u16(3);
    if (!first || *first == 0)
        return;
    int64_t offset = 3 + int64_t{*first};
    while (body.has(offset, 4) && !strings.full()) {
        const uint16_t size = *body.u16(offset);
        const int64_t end = size == 0 ? body.size() : offset + size;
        if (end < offset + 4 || end > body.size())
            return;
        ReadActionStrings(body.range(offset + 4, end - offset - 4), strings);
        if (size == 0)
            return;
        offset = end;
    }
}

void ReadPlaceObject2ActionStrings(ByteView body, int version, CodeStrings &strings)
{
    const std::optional<uint8_t> flags = body.u8(0);
    int64_t offset = 3;  // flags, depth
    if (!flags || !(*flags & kHasClipActions) || !SkipPlacement(body, offset, *flags))
        return;
    ClipActions(body, offset, version, strings);
}

void ReadPlaceObject3ActionStrings(ByteView body, int version, CodeStrings &strings)
{
    const std::optional<uint8_t> flags = body.u8(0);
    const std::optional<uint8_t> flags2 = body.u8(1);
    int64_t offset = 4;  // flags, depth
    if (!flags || !flags2 || !(*flags & kHasClipActions))
        return;
    if ((*flags2 & kHasClassName) || ((*flags2 & kHasImage) && (*flags & kHasCharacter))) {
        const std::optional<QByteArrayView> name = ReadCString(body, offset);
        if (!name)
            return;
        offset += name->size() + 1;
    }
    if (!SkipPlacement(body, offset, *flags))
        return;
    if (*flags2 & kHasFilterList) {
        const std::optional<uint8_t> count = body.u8(offset++);
        for (int i = 0; count && i < *count; ++i) {
            if (!Skip(body, offset, FilterLength(body, offset)))
                return;
        }
    }
    if ((*flags2 & kHasBlendMode) && !Skip(body, offset, 1))
        return;
    if ((*flags2 & kHasCacheAsBitmap) && !Skip(body, offset, 1))
        return;
    if ((*flags2 & kHasVisible) && !Skip(body, offset, 5))
        return;
    ClipActions(body, offset, version, strings);
}

} // namespace torvane
