/*
 * Cuts source paths up as plain strings and builds entry and folder names from the pieces. Two
 * private helpers find where the last component and its extension start, and the path functions
 * cut at those indexes. BatchDestinations joins the steps: absolute path, proposed folder, cleaned
 * name, then a number if an earlier source took that folder.
 */
#include "output/SourceNaming.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace torvane {

namespace {

qsizetype LastComponentStart(const QString &path)
{
    return path.lastIndexOf(QLatin1Char('/')) + 1;
}

qsizetype ExtensionStart(const QString &path)
{
    // A full stop in a folder's name does not count: in "/a.b/game" it is at 2, before the
    // component's start at 5, so the result is the size, 9.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot >= LastComponentStart(path) ? dot : path.size();
}

} // namespace

QString SourceBaseName(const QString &path)
{
    const qsizetype start = LastComponentStart(path);
    return path.mid(start, ExtensionStart(path) - start);
}

QString RemoveExtension(const QString &path)
{
    return path.left(ExtensionStart(path));
}

QString DefaultDestination(const QString &path)
{
    const qsizetype start = LastComponentStart(path);
    const qsizetype extension = ExtensionStart(path);
    if (extension > start && extension < path.size())
        return path.left(extension);
    return path + QStringLiteral(" movies");
}

QString MovieEntryName(const QString &baseName, int index)
{
    // Concatenated, not chained arg(): a name holding "%2" must stay as it is.
    return baseName + QLatin1Char('[') + QString::number(index) + QStringLiteral("].swf");
}

QString SafeFolderName(const QString &name)
{
    QString safe = name;
    for (QChar &c : safe) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            c = u'_';
    }
    return safe;
}

QStringList BatchDestinations(const QStringList &sources, const QString &outputDir, bool inBatch)
{
    QStringList destinations;
    QSet<QString> taken;
    for (const QString &source : sources) {
        QString folder;
        const QString proposed = DefaultDestination(QFileInfo(source).absoluteFilePath());
        const QString ownName = proposed.mid(LastComponentStart(proposed));
        const QString name = SafeFolderName(ownName);
        // Only the last component is cleaned; the folders above it keep their real names, or the
        // path would lead elsewhere.
        if (outputDir.isEmpty())
            folder = proposed.left(proposed.size() - ownName.size()) + name;
        else if (!inBatch)
            folder = QDir::current().absoluteFilePath(outputDir);
        else
            folder = QDir(QDir::current().absoluteFilePath(outputDir)).filePath(name);
        QString unique = folder;
        // The set holds final names, so a third "game" passes "game" and "game (2)" and becomes
        // "game (3)".
        for (int n = 2; inBatch && taken.contains(unique); ++n)
            unique = folder + QStringLiteral(" (%1)").arg(n);
        taken.insert(unique);
        destinations.append(unique);
    }
    return destinations;
}

} // namespace torvane
