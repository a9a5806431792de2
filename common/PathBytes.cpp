/*
 * Decoding gathers valid UTF-8 into runs, converts each run whole and gives every other byte one
 * UTF-16 unit of its own, kRawByteBase plus its value. PathToBytes walks the units and splits the
 * text at those in that range.
 */
#include "common/PathBytes.h"

namespace torvane {

namespace {

constexpr char16_t kRawByteBase = 0xDC00;

bool IsContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Length of the valid UTF-8 sequence starting at `p` (at most `left` bytes
// available), or 0 when the byte there starts none.
int ValidSequenceLength(const unsigned char *p, qsizetype left)
{
    const unsigned char c = p[0];
    int length = 0;
    // The smallest value that needs this many bytes: C0 AF would give 0x2F, below 0x80, and is
    // refused as overlong.
    char32_t lowest = 0;
    char32_t value = 0;
    if (c < 0x80)
        return 1;
    if ((c & 0xE0) == 0xC0) {
        length = 2, lowest = 0x80, value = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3, lowest = 0x800, value = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4, lowest = 0x10000, value = c & 0x07;
    } else {
        return 0;
    }
    // Tested before the loop, which can then read up to p[length - 1] without running past the
    // buffer.
    if (left < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if (!IsContinuation(p[i]))
            return 0;
        value = (value << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return length;
}

bool IsRawByte(char16_t c)
{
    return c >= kRawByteBase + 0x80 && c <= kRawByteBase + 0xFF;
}

} // namespace

QString PathFromBytes(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    QString path;
    path.reserve(size);
    qsizetype start = 0;  // first byte of the valid run not yet decoded
    for (qsizetype i = 0; i < size;) {
        const int length = ValidSequenceLength(p + i, size - i);
        if (length > 0) {
            i += length;
            continue;
        }
        // In "lat\xe9.exe", E9 announces three bytes but "." is no continuation, so the length is
        // 0 at i = 3: "lat" is decoded here, E9 becomes U+DCE9 and the next run starts at ".".
        path += QString::fromUtf8(bytes.constData() + start, i - start);
        path += QChar(char16_t(kRawByteBase + p[i]));
        // Steps over one byte only, so a valid sequence that begins right after the bad byte is
        // still found.
        start = ++i;
    }
    path += QString::fromUtf8(bytes.constData() + start, size - start);
    return path;
}

QByteArray PathToBytes(const QString &path)
{
    if (!PathHasRawBytes(path))
        return path.toUtf8();
    QByteArray bytes;
    bytes.reserve(path.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t c = path.at(i).unicode();
        if (!IsRawByte(c))
            continue;
        bytes += QStringView(path).mid(start, i - start).toUtf8();
        bytes += char(c - kRawByteBase);
        start = i + 1;
    }
    bytes += QStringView(path).mid(start).toUtf8();
    return bytes;
}

bool PathHasRawBytes(const QString &path)
{
    for (const QChar c : path) {
        if (IsRawByte(c.unicode()))
            return true;
    }
    return false;
}

} // namespace torvane
