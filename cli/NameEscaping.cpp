#include "cli/NameEscaping.h"

#include "common/PathBytes.h"

namespace torvane::cli {

namespace {

bool IsControl(char16_t c)
{
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
}

bool NeedsEscaping(const QString &name)
{
    for (const QChar c : name) {
        if (IsControl(c.unicode()))
            return true;
    }
    return PathHasRawBytes(name);
}

QString Octal(unsigned char byte)
{
    return QStringLiteral("\\%1").arg(byte, 3, 8, QLatin1Char('0'));
}

QString EscapedByte(char byte)
{
    switch (byte) {
    case '\n':
        return QStringLiteral("\\n");
    case '\t':
        return QStringLiteral("\\t");
    case '\r':
        return QStringLiteral("\\r");
    case '\x1b':
        return QStringLiteral("\\e");
    case '\\':
        return QStringLiteral("\\\\");
    case '\'':
        return QStringLiteral("\\'");
    default:
        return Octal(static_cast<unsigned char>(byte));
    }
}

} // namespace

QString EscapeName(const QString &name)
{
    if (!NeedsEscaping(name))
        return name;
    // Worked on the bytes the system holds, so a raw byte shows as itself.
    const QByteArray bytes = PathToBytes(name);
    QString out = QStringLiteral("$'");
    for (qsizetype i = 0; i < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80 && byte >= 0x20 && byte != 0x7F && byte != '\\' && byte != '\'') {
            out += QLatin1Char(char(byte));
            ++i;
            continue;
        }
        if (byte < 0x80) {
            out += EscapedByte(char(byte));
            ++i;
            continue;
        }
        // A valid multi-byte character stays unless it is a C1 control.
        const QString decoded = PathFromBytes(bytes.mid(i, 4));
        const char16_t first = decoded.isEmpty() ? 0 : decoded.at(0).unicode();
        const qsizetype length = first < 0x800 ? 2 : (QChar::isHighSurrogate(first) ? 4 : 3);
        if (first >= 0xDC80 && first <= 0xDCFF) {
            out += Octal(byte);
            ++i;
        } else if (IsControl(first)) {
            for (qsizetype k = 0; k < length; ++k)
                out += Octal(static_cast<unsigned char>(bytes[i + k]));
            i += length;
        } else {
            out += decoded.left(QChar::isHighSurrogate(first) ? 2 : 1);
            i += length;
        }
    }
    return out + QLatin1Char('\'');
}

} // namespace torvane::cli
