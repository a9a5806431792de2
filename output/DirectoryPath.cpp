#include "output/DirectoryPath.h"

namespace torvane {

namespace {

bool IsAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool HasControlCharacter(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x20)
            return true;
    }
    return false;
}

// Where the levels of a path start: past the two backslashes of the network
// form or the root "/", so that neither is ever a level of its own.
qsizetype LevelSearchStart(const QString &path, PathStyle style)
{
    if (style == PathStyle::Posix)
        return path.startsWith(u'/') ? 1 : 0;
    return path.startsWith(QStringLiteral("\\\\")) ? 2 : 0;
}

} // namespace

bool IsValidWindowsDirectoryPath(const QString &path)
{
    const qsizetype n = path.size();
    if (n < 2)
        return false;
    const bool drive = IsAsciiLetter(path[0]) && path[1] == u':';
    if (!drive && !(path[0] == u'\\' && path[1] == u'\\' && n >= 5))
        return false;

    const QStringView tail = QStringView(path).mid(2);
    if (HasControlCharacter(tail))
        return false;
    if (tail.contains(QStringLiteral("\\\\")))
        return false;
    for (QChar c : tail) {
        if (QStringView(u"/:*?\"<>|").contains(c))
            return false;
    }
    return true;
}

bool IsValidPosixDirectoryPath(const QString &path)
{
    // Only "/" and NUL are special in a POSIX name; NUL counts as a control
    // character. A leading "//" is refused as well: it names no network
    // share here, just the root spelled twice.
    return path.startsWith(u'/') && !HasControlCharacter(path) &&
           !path.contains(QStringLiteral("//"));
}

bool IsValidDirectoryPath(const QString &path, PathStyle style)
{
    return style == PathStyle::Windows ? IsValidWindowsDirectoryPath(path)
                                       : IsValidPosixDirectoryPath(path);
}

bool IsValidDirectoryPath(const QString &path)
{
    return IsValidDirectoryPath(path, kNativePathStyle);
}

QStringList DirectoryTreeLevels(const QString &path, PathStyle style)
{
    const QChar separator = style == PathStyle::Windows ? u'\\' : u'/';
    QStringList levels;
    qsizetype searchStart = LevelSearchStart(path, style);
    for (;;) {
        const qsizetype next = path.indexOf(separator, searchStart);
        if (next < 0) {
            levels.append(path);
            return levels;
        }
        levels.append(path.left(next));
        searchStart = next + 1;
    }
}

} // namespace torvane
