/*
 * Builds nested containers from the inside out: small helpers turn numbers, strings and record
 * bodies into bytes, and the three public writers concatenate them. The result of
 * Ole1EmbeddedObject can serve as objectData for RtfWithObject, while PowerPointDocumentStream
 * deflates each object it is given. Binary numbers are split by shifts, so they come out
 * little-endian on any host.
 */
#include "support/DocumentWriters.h"

#include <zlib.h>

namespace torvane::test {

namespace {

QByteArray U32(uint32_t value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(value >> (8 * i));
    return bytes;
}

QByteArray U16(uint16_t value)
{
    return QByteArray(1, char(value)) + QByteArray(1, char(value >> 8));
}

QByteArray LengthPrefixed(const QByteArray &text)
{
    // The length counts the closing zero, so empty text still takes five bytes: a length of 1,
    // then the zero.
    return U32(uint32_t(text.size() + 1)) + text + QByteArray(1, '\0');
}

QByteArray Record(uint16_t version, uint16_t instance, uint16_t type, const QByteArray &body)
{
    // The version fills the low four bits and the instance the twelve above: version 0 with
    // instance 1 gives 0x0010, stored as 10 00.
    return U16(uint16_t(instance << 4 | version)) + U16(type) + U32(uint32_t(body.size())) + body;
}

QByteArray Deflated(const QByteArray &bytes)
{
    uLongf length = compressBound(uLong(bytes.size()));
    QByteArray out(qsizetype(length), '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()), &length, reinterpret_cast<const Bytef *>(bytes.constData()),
              uLong(bytes.size()), 9);
    // compress2 has replaced the bound in length with the real size; without this cut, zero
    // padding would follow the stream.
    out.resize(qsizetype(length));
    return out;
}

} // namespace

QByteArray Ole1EmbeddedObject(const QByteArray &className, const QByteArray &native, int64_t statedSize)
{
    return U32(0x00000501) + U32(2) + LengthPrefixed(className) + LengthPrefixed({}) + LengthPrefixed({})
           + U32(uint32_t(statedSize >= 0 ? statedSize : native.size())) + native;
}

QByteArray RtfWithObject(const QByteArray &className, const QByteArray &objectData, bool asBin)
{
    QByteArray data;
    if (asBin) {
        // The count is exact and one space ends the control word, so braces or backslashes among
        // the raw bytes are not read as RTF.
        data = "\\bin" + QByteArray::number(objectData.size()) + ' ' + objectData;
    } else {
        const QByteArray hex = objectData.toHex();
        for (qsizetype at = 0; at < hex.size(); at += 128)
            data += "\r\n" + hex.mid(at, 128);
    }
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\r\n"
           "{\\pard A game: \\{braces\\} and \\\\objdata in the text.\\par}\r\n"
           "{\\object\\objemb\\objw3000\\objh2000{\\*\\objclass "
           + className + "}{\\*\\objdata" + data + "\r\n}{\\result {\\pard picture\\par}}}\r\n}\r\n";
}

QByteArray PowerPointDocumentStream(const QList<QByteArray> &objects, const QList<uint32_t> &statedSizes)
{
    QByteArray stream = Record(0xF, 0, 0x03E8, Record(0, 0, 0x03E9, QByteArray(40, '\0')));
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Objects beyond the end of statedSizes get their true size.
        const uint32_t stated = i < statedSizes.size() ? statedSizes[i] : uint32_t(objects[i].size());
        stream += Record(0, 1, 0x1011, U32(stated) + Deflated(objects[i]));
    }
    return stream + Record(0, 0, 0x0FF5, QByteArray(28, '\0'));
}

} // namespace torvane::test
