/*
 * Assembles SWF tag bodies from small field encoders. Actions become records, ActionBlock() joins
 * them and adds the end byte, and the button, clip and sprite-init builders wrap that block in the
 * fields that come before it. Bodies carry no tag header; WholeTag() adds one where a tag goes
 * inside a sprite. ABC data has its own variable-length integers and length-prefixed strings,
 * unlike the NUL-ended strings of the tags.
 */
#include "support/CodeTagWriter.h"

#include "support/ByteWriting.h"

namespace torvane::test {

namespace {

QByteArray U16(uint16_t value)
{
    QByteArray out;
    out.append(char(value & 0xff)).append(char(value >> 8));
    return out;
}

QByteArray U32(uint32_t value)
{
    return U16(uint16_t(value & 0xffff)) + U16(uint16_t(value >> 16));
}

QByteArray CString(const QByteArray &text)
{
    return text + '\0';
}

// An action with a payload: code, 16-bit length, payload. The length does not count the three
// bytes before the payload, which must stay under 64 KiB.
QByteArray Record(uint8_t code, const QByteArray &payload)
{
    return QByteArray(1, char(code)) + U16(uint16_t(payload.size())) + payload;
}

// Seven bits a byte, low bits first, with the high bit set while more follow: 300 becomes AC 02.
// The loop runs once even for 0, which still needs its one byte.
QByteArray U30(uint32_t value)
{
    QByteArray out;
    do {
        uint8_t byte = value & 0x7f;
        value >>= 7;
        if (value)
            byte |= 0x80;
        out.append(char(byte));
    } while (value);
    return out;
}

// A matrix with scale and rotate (5-bit fields of 3 bits each) and a
// translate of 0 bits: 1+5+3+3 +1+5+3+3 +5 = 29 bits, 4 bytes.
QByteArray SmallMatrix()
{
    // The bits are 1 00011 101 110 for scale, 1 00011 011 001 for rotation, 00000 for the
    // translate width, then three zero bits to fill the byte.
    return QByteArray::fromHex("8ee8d900");
}

// A colour transform with alpha, multiply terms only, 4-bit values:
// 1+1+4+16 = 22 bits, 3 bytes.
QByteArray SmallColorTransform()
{
    // The bits are 0 1 0100 (no add terms, multiply terms, width 4), then 0001 four times and two
    // bits of fill.
    return QByteArray::fromHex("504444");
}

QByteArray ClipEvent(uint32_t events, const QByteArray &block, bool wide, bool keyCode)
{
    // Flags take four bytes when wide and two otherwise; the length that follows counts the key
    // code as well as the block.
    const QByteArray flags = wide ? U32(events) : U16(uint16_t(events));
    const QByteArray body = (keyCode ? QByteArray(1, '\x20') : QByteArray()) + block;
    return flags + U32(uint32_t(body.size())) + body;
}

QByteArray ClipActions(const QByteArray &block, bool wide, bool keyPress)
{
    // The KeyPress bit lies above the low 16, so it needs `wide`; narrow flags would cut it to 0,
    // which reads as the end of the list.
    const uint32_t events = keyPress ? 0x00020000u : 0x0001u;  // KeyPress, or Load
    const QByteArray none = wide ? U32(0) : U16(0);
    // A reserved field, the union of all events' flags (here the one event's), the event itself,
    // then zero flags of the same width to end the list.
    return U16(0) + (wide ? U32(events) : U16(uint16_t(events))) + ClipEvent(events, block, wide, keyPress) + none;
}

} // namespace

QByteArray ActionConstantPool(const QList<QByteArray> &strings)
{
    QByteArray payload = U16(uint16_t(strings.size()));
    for (const QByteArray &text : strings)
        payload += CString(text);
    return Record(0x88, payload);
}

QByteArray ActionPushStrings(const QList<QByteArray> &strings)
{
    QByteArray payload;
    // Each value in a push starts with its type byte; 0 means a string.
    for (const QByteArray &text : strings)
        payload += '\0' + CString(text);
    return Record(0x96, payload);
}

QByteArray ActionPushMixed(const QByteArray &string)
{
    QByteArray payload;
    // Values differ in length after the type byte: four bytes for 01, none for 02 and 03, one for
    // 04 and 05, eight for 06. A reader that skips any wrongly misses the string after them.
    payload += QByteArray::fromHex("01000080 3f 02 03 0401 0501 06") + QByteArray(8, '\x11');
    payload += QByteArray::fromHex("07 2a000000 08 00 09 0100");
    payload += '\0' + CString(string);
    payload += QByteArray::fromHex("07 01000000");
    return Record(0x96, payload);
}

QByteArray ActionGetUrl(const QByteArray &url, const QByteArray &target)
{
    return Record(0x83, CString(url) + CString(target));
}

QByteArray ActionGetUrl2()
{
    return Record(0x9a, QByteArray(1, '\x40'));
}

QByteArray ActionPlay()
{
    // Codes below 0x80 have no length field, so the action is this byte alone.
    return QByteArray(1, '\x06');
}

QByteArray ActionBlock(const QList<QByteArray> &actions)
{
    QByteArray block;
    for (const QByteArray &action : actions)
        block += action;
    return block + '\0';
}

QByteArray DoInitActionBody(uint16_t spriteId, const QByteArray &block)
{
    return U16(spriteId) + block;
}

QByteArray DefineButtonBody(uint16_t id, const QByteArray &block)
{
    // One record: flags (up state), character 1, depth 1, matrix; then End.
    return U16(id) + QByteArray(1, '\x01') + U16(1) + U16(1) + SmallMatrix() + QByteArray(1, '\0') + block;
}

QByteArray DefineButton2Body(uint16_t id, const QByteArray &block)
{
    // One record with a colour transform (DefineButton2 records carry
    // one), End, then one condition (the last: size 0).
    const QByteArray records =
        QByteArray(1, '\x01') + U16(1) + U16(1) + SmallMatrix() + SmallColorTransform() + QByteArray(1, '\0');
    // Counted from the offset field itself, so its own two bytes are added: the records take 13
    // bytes, which gives 15.
    const uint16_t actionOffset = uint16_t(2 + records.size());
    return U16(id) + QByteArray(1, '\0') + U16(actionOffset) + records + U16(0) + U16(0x0008) + block;
}

QByteArray PlaceObject2WithClipActions(const QByteArray &block, int version)
{
    // Clip actions, name, colour transform, matrix, character.
    const uint8_t flags = 0x80 | 0x20 | 0x08 | 0x04 | 0x02;
    // Event flags grew from 16 to 32 bits in SWF 6, and the same switch picks KeyPress over Load.
    const bool wide = version >= 6;
    return QByteArray(1, char(flags)) + U16(1) + U16(2) + SmallMatrix() + SmallColorTransform() + CString("clip")
           + ClipActions(block, wide, wide);
}

QByteArray PlaceObject3WithClipActions(const QByteArray &block)
{
    const uint8_t flags = 0x80 | 0x04 | 0x02;
    const uint8_t flags2 = 0x08 | 0x02 | 0x01;  // class name, blend mode, filters
    QByteArray filters(1, '\x02');
    filters += QByteArray(1, '\x01') + QByteArray(9, '\x01');                                  // blur
    // Two colours of four bytes and a ratio byte each make the 10 bytes; 19 bytes of fixed fields
    // follow.
    filters += QByteArray(1, '\x04') + QByteArray(1, '\x02') + QByteArray(10, '\x22') + QByteArray(19, '\x03');  // gradient glow
    return QByteArray(1, char(flags)) + QByteArray(1, char(flags2)) + U16(1) + CString("Hero") + U16(2) + SmallMatrix()
           + filters + QByteArray(1, '\x01') + ClipActions(block, true, false);
}

QByteArray WholeTag(uint16_t code, const QByteArray &body)
{
    // The code sits above a 6-bit length: code 12 with 5 bytes gives 0x0305. Length 0x3f marks the
    // long form, so a 63-byte body already needs it.
    if (body.size() < 0x3f)
        return U16(uint16_t(code << 6 | body.size())) + body;
    return U16(uint16_t(code << 6 | 0x3f)) + U32(uint32_t(body.size())) + body;
}

QByteArray DefineSpriteBody(uint16_t id, const QByteArray &tags)
{
    // One frame; the last two zero bytes are the End tag, code 0 and length 0.
    return U16(id) + U16(1) + tags + U16(0);
}

QByteArray AbcWithStrings(const QList<QByteArray> &strings)
{
    QByteArray abc = U16(16) + U16(46);
    abc += U30(3) + U30(7) + U30(300);            // ints: two besides the implied one
    abc += U30(2) + U30(70000);                   // uints
    abc += U30(2) + QByteArray(8, '\x40');        // doubles
    // Pool counts include entry 0, which is implied and not stored, so two strings give a count of
    // 3.
    abc += U30(uint32_t(strings.size() + 1));
    for (const QByteArray &text : strings)
        abc += U30(uint32_t(text.size())) + text;
    abc += U30(0) + U30(0) + U30(0);              // namespaces, sets, multinames
    abc += U30(0) + U30(0) + U30(0) + U30(0) + U30(0);  // methods, metadata, classes, scripts, bodies
    return abc;
}

QByteArray DoAbcBody(const QByteArray &name, const QByteArray &abc)
{
    return U32(1) + CString(name) + abc;
}

QByteArray ImportAssetsBody(const QByteArray &url, bool second)
{
    QByteArray body = CString(url);
    // ImportAssets2 has two more bytes between the URL and the symbol count.
    if (second)
        body += QByteArray::fromHex("0100");
    return body + U16(1) + U16(5) + CString("Symbol");
}

} // namespace torvane::test
