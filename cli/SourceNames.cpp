/*
 * Cuts names out of a source path by searching the string for its last slash and full stop,
 * without touching the disk.
 */
#include "cli/SourceNames.h"

namespace torvane::cli {

namespace {

qsizetype LastComponentStart(const QString &path)
{
    return path.lastIndexOf(u'/') + 1;
}

} // namespace

QString PathWithoutExtension(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    // In "a.b/c" the stop at 1 lies before the component's start at 4, so it belongs to a folder;
    // no stop gives -1 and also ends here.
    if (dot < LastComponentStart(path))
        return path;
    return path.left(dot);
}

QString SourceBaseName(const QString &path)
{
    return PathWithoutExtension(path).mid(LastComponentStart(path));
}

QString MovieListName(const QString &baseName, qsizetype index)
{
    // Not arg()-chained: the base name may itself hold "%2".
    return baseName + u'[' + QString::number(index) + QStringLiteral("].swf");
}

} // namespace torvane::cli
