#pragma once
// The syntax rules a destination folder path must pass before the tool
// creates it, and the folder levels that creation walks through.

#include <QString>
#include <QStringList>

namespace torvane {

// Which platform's path form a rule applies to.
enum class PathStyle { Windows, Posix };

#ifdef Q_OS_WIN
inline constexpr PathStyle kNativePathStyle = PathStyle::Windows;
#else
inline constexpr PathStyle kNativePathStyle = PathStyle::Posix;
#endif

// Windows form: a drive ("C:") or a network form ("\\a\b", at least five
// characters); after the first two characters no control character, no
// doubled backslash and none of / : * ? " < > |.
bool IsValidWindowsDirectoryPath(const QString &path);

// POSIX form: absolute (starts with "/"), no control character, no doubled
// "/". The characters Windows forbids in names are ordinary ones here.
bool IsValidPosixDirectoryPath(const QString &path);

// The rule set of `style`.
bool IsValidDirectoryPath(const QString &path, PathStyle style);
// The rule set of the platform the tool runs on.
bool IsValidDirectoryPath(const QString &path);

// The prefixes of a valid `path` that folder creation tests in turn, the last
// being the whole path: C:\out\movies gives C:, C:\out, C:\out\movies;
// \\host\share\out gives \\host, \\host\share, \\host\share\out; /a/b gives
// /a, /a/b. A separator at the end adds the whole path as a final level.
QStringList DirectoryTreeLevels(const QString &path, PathStyle style);

} // namespace torvane
