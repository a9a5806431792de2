/*
 * Gathers string constants from AVM1 bytecode by stepping from record to record, without running
 * the code or following jumps. ReadActionStrings finds the bounds of each record and passes three
 * kinds on to their readers. A reader sees only its own record, so malformed contents end that
 * reader but do not disturb the outer walk.
 */
#include "movies/ActionStrings.h"

#include <cstring>

namespace torvane {

namespace {

enum ActionCode : uint8_t {
    kActionEnd = 0x00,
    kActionGetUrl = 0x83,
    kActionConstantPool = 0x88,
    kActionPush = 0x96,
};

// ActionPush value types and the bytes each takes after its type byte; a
// string (type 0) is zero-terminated.
std::optional<int64_t> PushedValueLength(uint8_t type)
{
    switch (type) {
    case 1: return 4;  // float
    case 2: return 0;  // null
    case 3: return 0;  // undefined
    case 4: return 1;  // register
    case 5: return 1;  // boolean
    case 6: return 8;  // double
    case 7: return 4;  // integer
    case 8: return 1;  // constant index
    case 9: return 2;  // wide constant index
    default: return std::nullopt;
    }
}

void ConstantPool(ByteView record, CodeStrings &strings)
{
    const std::optional<uint16_t> count = record.u16(0);
    int64_t offset = 2;
    for (uint32_t i = 0; count && i < *count && !strings.full(); ++i) {
        const std::optional<QByteArrayView> text = ReadCString(record, offset);
        if (!text)
            return;
        strings.add(*text);
        offset += text->size() + 1;
    }
}

// For the bytes 00 'h' 'i' 00 07 and four more, the string starts at 1 and moves the offset to 4;
// type 7 then moves it from 5 to 9, the end. A value cut short moves the offset past the end,
// which stops the loop.
void Push(ByteView record, CodeStrings &strings)
{
    for (int64_t offset = 0; offset < record.size() && !strings.full();) {
        const uint8_t type = *record.u8(offset++);
        if (type == 0) {
            const std::optional<QByteArrayView> text = ReadCString(record, offset);
            if (!text)
                return;
            strings.add(*text);
            offset += text->size() + 1;
        } else if (const std::optional<int64_t> length = PushedValueLength(type)) {
            offset += *length;
        } else {
            // Without a known length the next value cannot be located.
            return;
        }
    }
}

void GetUrl(ByteView record, CodeStrings &strings)
{
    const std::optional<QByteArrayView> url = ReadCString(record, 0);
    if (!url)
        return;
    strings.add(*url);
    // The target follows the URL's terminator: after a URL of 5 characters it starts at 6.
    if (const std::optional<QByteArrayView> target = ReadCString(record, url->size() + 1))
        strings.add(*target);
}

} // namespace

std::optional<QByteArrayView> ReadCString(ByteView bytes, int64_t offset)
{
    // Also keeps the length given to memchr from going negative and turning into a huge size_t.
    if (!bytes.has(offset, 1))
        return std::nullopt;
    const auto *start = bytes.data() + offset;
    const auto *zero = static_cast<const uint8_t *>(std::memchr(start, 0, static_cast<size_t>(bytes.size() - offset)));
    if (!zero)
        return std::nullopt;
    // The view points into `bytes` and is valid only as long as that memory.
    return QByteArrayView(reinterpret_cast<const char *>(start), zero - start);
}

void ReadActionStrings(ByteView actions, CodeStrings &strings)
{
    int64_t offset = 0;
    while (offset < actions.size() && !strings.full()) {
        const uint8_t code = *actions.u8(offset++);
        if (code == kActionEnd)
            return;
        // Codes below 0x80 are one byte; the others carry a 16-bit length.
        if (code < 0x80)
            continue;
        const std::optional<uint16_t> length = actions.u16(offset);
        if (!length || !actions.has(offset + 2, *length))
            return;
        const ByteView record = actions.range(offset + 2, *length);
        if (code == kActionConstantPool)
            ConstantPool(record, strings);
        else if (code == kActionPush)
            Push(record, strings);
        else if (code == kActionGetUrl)
            GetUrl(record, strings);
        // Counted from the length field: a code at 0 with length 5 puts the next record at 1 + 2 +
        // 5 = 8, however much its reader used.
        offset += 2 + *length;
    }
}

} // namespace torvane
