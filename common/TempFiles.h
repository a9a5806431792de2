#pragma once
// Names and creates the temporary files that hold found movies.

#include <QString>

class QFile;

namespace torvane {

// The folder for temporary files, ending in exactly one separator: $TMPDIR,
// else /tmp; the program folder when that names no existing folder.
QString TempFolder();

// First path temp folder + prefix + n + "." + extension (n from 0) that no
// file or folder takes. Nothing is created.
QString MakeFreeTempFileName(const QString &prefix = QStringLiteral("~"),
                             const QString &extension = QStringLiteral("tmp"));

// Creates the first free name exclusively (never following a symlink, never
// truncating a file that appeared after the probe) and opens it in `file`
// for writing. Returns the path, or an empty string (errno set) on failure;
// `attempted`, when given, receives the name that could not be created.
QString CreateFreeTempFile(const QString &prefix, const QString &extension, QFile &file,
                           QString *attempted = nullptr);

} // namespace torvane
