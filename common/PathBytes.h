#pragma once
// File names as the system stores them: bytes, not always UTF-8. Qt decodes
// an invalid byte to U+FFFD and cannot encode it back, so a name such as
// "lat\xe9.exe" could never be opened again; these two functions carry such
// bytes through a QString and back unchanged.

#include <QByteArray>
#include <QString>

namespace torvane {

// UTF-8 decoded as usual; each byte that is not part of valid UTF-8 becomes
// the lone low surrogate U+DC00 + byte (0x80 to 0xFF), which no valid name
// decodes to.
QString PathFromBytes(const QByteArray &bytes);
// The exact inverse of PathFromBytes; other text encodes as UTF-8.
QByteArray PathToBytes(const QString &path);
// True when `path` holds bytes that are not valid UTF-8.
bool PathHasRawBytes(const QString &path);

} // namespace torvane
