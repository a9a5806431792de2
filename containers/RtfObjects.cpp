/*
 * Finds the embedded objects of an RTF document and decodes them without holding the document in
 * memory. A first pass follows brace depth and notes the byte range of each object, then decodes
 * the start of that range to look for an OLE 1 header. Decoding an object later rereads its range
 * and uses the offset and size from that header to cut out the native data. Both passes read
 * through the same buffered reader and control word parser, so they agree on where raw binary runs
 * begin and end.
 */
#include "containers/RtfObjects.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace torvane {

namespace {

constexpr int64_t kBufferBytes = 64 * 1024;
// Control words are at most 32 letters, parameters at most 10 digits.
constexpr int kMaxControlWord = 32;
constexpr int kMaxParameterDigits = 10;
// The OLE 1 header is looked for in this much of an object's decoded bytes.
constexpr int64_t kHeaderBytes = 16 * 1024;
constexpr uint32_t kEmbeddedObject = 2;
constexpr uint32_t kMaxHeaderString = 4096;

// A range of a part, read through a buffer.
class PartBytes {
public:
    PartBytes(const ArchivePart &part, int64_t from, int64_t to)
        : m_part(part), m_at(from), m_to(std::min(to, part.length()))
    {
    }

    // Gives -1 both at the end of the range and after a failed read; result() tells the two apart.
    int next()
    {
        if (m_i == m_buffer.size() && !fill())
            return -1;
        return static_cast<unsigned char>(m_buffer[m_i++]);
    }

    int peek()
    {
        if (m_i == m_buffer.size() && !fill())
            return -1;
        return static_cast<unsigned char>(m_buffer[m_i]);
    }

    // Up to `most` bytes as they lie, from the buffer; empty at the end.
    QByteArrayView take(int64_t most)
    {
        if (m_i == m_buffer.size() && !fill())
            return {};
        const qsizetype count = qsizetype(std::min<int64_t>(most, m_buffer.size() - m_i));
        const QByteArrayView piece(m_buffer.constData() + m_i, count);
        m_i += count;
        return piece;
    }

    // m_at is where the next fill reads, so the unread part of the buffer is taken off: with m_at
    // 65536, a full 65536-byte buffer and m_i at 100, the position is 100.
    int64_t position() const { return m_at - (m_buffer.size() - m_i); }
    const IoResult &result() const { return m_result; }

private:
    bool fill()
    {
        if (m_at >= m_to || !m_result.ok())
            return false;
        m_buffer.resize(qsizetype(std::min(kBufferBytes, m_to - m_at)));
        const PartRead read = m_part.readAt(m_at, m_buffer.data(), m_buffer.size());
        // The range was cut to the part's length, so a read of no bytes is an error here even if
        // the part reports none. The emptied buffer keeps position() at m_at.
        if (read.count == 0) {
            m_result = read.ok() ? IoResult::failure(EIO) : read.result;
            m_buffer.clear();
            m_i = 0;
            return false;
        }
        m_buffer.resize(qsizetype(read.count));
        m_at += read.count;
        m_i = 0;
        return true;
    }

    // Held by reference: the part must outlive this reader.
    const ArchivePart &m_part;
    int64_t m_at;
    int64_t m_to;
    QByteArray m_buffer;
    qsizetype m_i = 0;
    IoResult m_result;
};

struct Control {
    QByteArray word;  // the letters, or the one symbol
    std::optional<int64_t> parameter;
};

bool IsLetter(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The control word or symbol after a backslash.
Control ReadControl(PartBytes &in)
{
    Control control;
    int c = in.peek();
    if (!IsLetter(c)) {
        // An escaped brace or backslash is consumed here as a symbol, so callers don't see it as a
        // group's start or end. At the end of the range the word stays empty.
        if (c >= 0)
            control.word = QByteArray(1, char(in.next()));
        return control;
    }
    while (IsLetter(in.peek()) && control.word.size() < kMaxControlWord)
        control.word.append(char(in.next()));
    bool negative = false;
    if (in.peek() == '-') {
        in.next();
        negative = true;
    }
    int digits = 0;
    // Ten digits make at most 9,999,999,999, which fits in 64 bits but not in 32.
    int64_t value = 0;
    while ((c = in.peek()) >= '0' && c <= '9' && digits < kMaxParameterDigits) {
        value = value * 10 + (in.next() - '0');
        ++digits;
    }
    if (digits > 0)
        control.parameter = negative ? -value : value;
    // One space after a control word belongs to it. For \bin the raw bytes start right behind it,
    // so leaving it would shift them by one.
    if (in.peek() == ' ')
        in.next();
    return control;
}

int HexValue(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes the hex digits and \bin runs of [begin, end) to `give` in
// pieces; other text and control words are passed over. Stops when `give`
// returns false.
template <class Give>
IoResult DecodeRange(const ArchivePart &part, int64_t begin, int64_t end, Give give)
{
    PartBytes in(part, begin, end);
    QByteArray out;
    out.reserve(qsizetype(kBufferBytes));
    // Hands on what is decoded so far; an empty buffer counts as success without calling `give`.
    auto flush = [&] {
        const bool more = out.isEmpty() || give(QByteArrayView(out));
        out.clear();
        return more;
    };
    // The first digit of a pair, or -1. It survives line breaks and control words between the
    // digits: "4", a newline and "D" still give 0x4D. An unpaired last digit is dropped.
    int high = -1;
    for (int c = in.next(); c >= 0; c = in.next()) {
        if (const int value = HexValue(c); value >= 0) {
            if (high < 0) {
                high = value;
                continue;
            }
            out.append(char(high << 4 | value));
            high = -1;
            if (out.size() >= kBufferBytes && !flush())
                return {};
        } else if (c == '\\') {
            const Control control = ReadControl(in);
            if (control.word != "bin" || !control.parameter || *control.parameter <= 0)
                continue;
            // Bytes decoded before the run must reach `give` ahead of the raw ones, which bypass
            // `out`.
            if (!flush())
                return {};
            for (int64_t left = *control.parameter; left > 0;) {
                const QByteArrayView raw = in.take(left);
                if (raw.isEmpty())
                    break;
                left -= raw.size();
                if (!give(raw))
                    return {};
            }
        }
    }
    flush();
    return in.result();
}

uint32_t LittleEndian32(QByteArrayView bytes, qsizetype at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The OLE 1 header of an embedded object at the start of `head`: the class
// name and where the native data lies. An object without one (a link, a
// picture, bytes of any kind) is taken whole.
void ReadOle1Header(QByteArrayView head, RtfObject &object)
{
    // The second 32-bit field must mark an embedded object. Every early return leaves the offset
    // at 0 and the size at -1, which means all decoded bytes.
    if (head.size() < 8 || LittleEndian32(head, 4) != kEmbeddedObject)
        return;
    qsizetype at = 8;
    QString names[3];
    for (QString &name : names) {
        if (at + 4 > head.size())
            return;
        const uint32_t length = LittleEndian32(head, at);
        at += 4;
        if (length > kMaxHeaderString || at + qsizetype(length) > head.size())
            return;
        // The length may count a terminating NUL, so the name is cut at the first one.
        name = QString::fromLatin1(head.sliced(at, length)).section(QChar(0), 0, 0);
        at += qsizetype(length);
    }
    if (at + 4 > head.size())
        return;
    object.className = names[0];
    // With a class name of 8 bytes and two empty strings, `at` is 28 here and the native data
    // starts at 32.
    object.nativeSize = LittleEndian32(head, at);
    object.nativeOffset = at + 4;
}

} // namespace

RtfObjects FindRtfObjects(const ArchivePart &part, int maxObjects)
{
    RtfObjects found;
    PartBytes in(part, 0, part.length());
    int64_t depth = 0;
    // The depth of the group holding the open \objdata, or -1 outside of one.
    int64_t objectDepth = -1;
    RtfObject current;
    // Closes the current object. The header is decoded through a reader of its own, so the
    // position of `in` doesn't move.
    auto finish = [&](int64_t end) {
        current.end = end;
        QByteArray head;
        DecodeRange(part, current.begin, current.end, [&](QByteArrayView piece) {
            head.append(piece.first(std::min<qsizetype>(piece.size(), qsizetype(kHeaderBytes) - head.size())));
            return head.size() < kHeaderBytes;
        });
        ReadOle1Header(head, current);
        found.objects.push_back(current);
        current = {};
        objectDepth = -1;
    };
    for (int c = in.next(); c >= 0; c = in.next()) {
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            // Compared before the depth drops, so groups nested in the object's data don't end it.
            // The brace is already consumed, hence the position less one.
            if (depth == objectDepth)
                finish(in.position() - 1);
            depth = std::max<int64_t>(0, depth - 1);
        } else if (c == '\\') {
            const Control control = ReadControl(in);
            // Raw bytes may hold braces and backslashes; parsed as text they would upset the
            // depth.
            if (control.word == "bin" && control.parameter && *control.parameter > 0) {
                for (int64_t left = *control.parameter; left > 0;) {
                    const QByteArrayView raw = in.take(left);
                    if (raw.isEmpty())
                        break;
                    left -= raw.size();
                }
            } else if (control.word == "objdata" && objectDepth < 0) {
                if (found.objects.size() >= maxObjects) {
                    found.cut = true;
                    break;
                }
                objectDepth = depth;
                current.begin = in.position();
            }
        }
    }
    if (objectDepth >= 0)
        finish(in.position());  // a document cut short: its object as far as it goes
    found.result = in.result();
    return found;
}

RtfDecodeResult DecodeRtfObject(const ArchivePart &part, const RtfObject &object, int64_t maxBytes,
                                const std::function<bool(ByteView)> &take)
{
    RtfDecodeResult decoded;
    int64_t skip = object.nativeOffset;
    // Without a declared size, one byte more than the limit is asked for: with a limit of 100, a
    // 101st byte shows that the object is too large.
    const int64_t wanted = object.nativeSize >= 0 ? object.nativeSize : maxBytes + 1;
    int64_t given = 0;
    decoded.result = DecodeRange(part, object.begin, object.end, [&](QByteArrayView piece) {
        // The header may span pieces: for an offset of 32 and a first piece of 20 bytes, 20 are
        // skipped now and 12 from the next.
        const qsizetype skipped = qsizetype(std::min<int64_t>(skip, piece.size()));
        skip -= skipped;
        piece = piece.sliced(skipped);
        // Bytes that follow the declared native data are cut off here.
        piece = piece.first(qsizetype(std::min<int64_t>(piece.size(), wanted - given)));
        // The piece that would cross the limit is withheld whole, but earlier pieces have already
        // been handed to `take`.
        if (given + piece.size() > maxBytes) {
            decoded.overLimit = true;
            return false;
        }
        given += piece.size();
        if (!piece.isEmpty() && !take(ByteView(reinterpret_cast<const uint8_t *>(piece.data()), piece.size())))
            return false;
        // Ends the decoding once all wanted bytes are given, so the rest of the range isn't read.
        return given < wanted;
    });
    decoded.ok = decoded.result.ok() && !decoded.overLimit;
    return decoded;
}

} // namespace torvane
