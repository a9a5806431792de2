#include "output/UrlPlacement.h"

#include <QUrl>

namespace torvane {

namespace {

bool HasControlCharacter(const QString &name)
{
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            return true;
    }
    return false;
}

// A name that is one plain level of a folder tree on every system we write
// to: not "..", no separator, nothing a terminal or the file system takes
// for something else.
bool IsPlainLevel(const QString &name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\')
        && !HasControlCharacter(name) && name.toUtf8().size() <= kMaxUrlLevelBytes;
}

// Host names as DNS spells them: letters, digits, "-" and "." (an
// international name in its ASCII form); an IPv6 address is left out.
bool IsHostName(const QString &host)
{
    bool letters = false;
    for (const QChar c : host) {
        const char16_t u = c.unicode();
        const bool alnum = (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
        if (!alnum && u != u'-' && u != u'.')
            return false;
        letters = letters || alnum;
    }
    return letters;
}

} // namespace

std::optional<QStringList> UrlPlacement(const QString &url, const QString &fallbackName)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.isRelative())
        return std::nullopt;
    // Fully encoded: the ASCII form of an international name, and a host
    // never carries the user or the port.
    const QString host = parsed.host(QUrl::FullyEncoded).toLower();
    if (!IsHostName(host) || !IsPlainLevel(host))
        return std::nullopt;
    QStringList levels{host};
    // Split before decoding: an encoded "/" is part of a name, and refused.
    const QStringList segments = parsed.path(QUrl::FullyEncoded).split(u'/');
    for (const QString &segment : segments) {
        const QString name = QUrl::fromPercentEncoding(segment.toUtf8());
        if (name.isEmpty() || name == u".")
            continue;  // "a//b" and "a/./b" are a/b
        if (!IsPlainLevel(name))
            return std::nullopt;
        levels.push_back(name);
    }
    const QString last = QUrl::fromPercentEncoding(segments.last().toUtf8());
    if (last.isEmpty() || last == u".") {
        if (!IsPlainLevel(fallbackName))
            return std::nullopt;
        levels.push_back(fallbackName);
    }
    if (levels.size() > kMaxUrlLevels || levels.join(u'/').toUtf8().size() > kMaxUrlPlacementBytes)
        return std::nullopt;
    return levels;
}

QStringList UrlPlacements::place(QStringList levels)
{
    if (levels.isEmpty())
        return levels;
    const QString name = levels.last();
    // The stem ends at the last full stop, unless that starts the name.
    const qsizetype dot = name.lastIndexOf(u'.');
    const qsizetype stem = dot > 0 ? dot : name.size();
    for (int n = 2; m_taken.contains(levels.join(u'/')); ++n)
        levels.last() = name.left(stem) + QStringLiteral(" (%1)").arg(n) + name.mid(stem);
    m_taken.insert(levels.join(u'/'));
    return levels;
}

} // namespace torvane
