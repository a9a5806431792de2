#pragma once
// Writes text the way Windows editors save "Unicode" files: UTF-16
// little-endian, optionally behind a byte-order mark, lines ended by CR LF.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace torvane::test {

// `text` as UTF-16 little-endian bytes, with the mark FF FE first if asked.
QByteArray Utf16LeBytes(const QString &text, bool byteOrderMark = true);

// Every line followed by CR LF.
QString JoinCrLf(const QStringList &lines);

} // namespace torvane::test
