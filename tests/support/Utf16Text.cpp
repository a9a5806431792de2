#include "Utf16Text.h"

#include <QFile>

namespace torvane::test {

QByteArray Utf16LeBytes(const QString &text, bool byteOrderMark)
{
    QByteArray bytes;
    bytes.reserve(2 * (text.size() + 1));
    if (byteOrderMark)
        bytes.append("\xFF\xFE", 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

QString JoinCrLf(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace torvane::test
