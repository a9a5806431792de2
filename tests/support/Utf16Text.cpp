/*
 * Turns text into UTF-16LE bytes, and joins lines with CR LF after each one, the last included.
 */
#include "Utf16Text.h"

#include "support/ByteWriting.h"

namespace torvane::test {

QByteArray Utf16LeBytes(const QString &text, bool byteOrderMark)
{
    QByteArray bytes;
    bytes.reserve(2 * (text.size() + 1));
    if (byteOrderMark)
        bytes.append("\xFF\xFE", 2);
    // Goes by code units, so a surrogate pair takes four bytes.
    for (const QChar c : text)
        AppendLe16(bytes, c.unicode());
    return bytes;
}

QString JoinCrLf(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

} // namespace torvane::test
