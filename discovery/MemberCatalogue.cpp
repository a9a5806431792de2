#include "discovery/MemberCatalogue.h"

#include "movies/FileReference.h"

namespace torvane {

namespace {

// Names may hold any character but the separator of the chain.
constexpr QChar kChainSeparator = u'\x1f';

QString ChainKey(const QStringList &chain)
{
    return chain.join(kChainSeparator);
}

QString PlaceKey(const QStringList &container, const QString &path)
{
    return ChainKey(container) + kChainSeparator + path;
}

} // namespace

QString MemberPath(const QString &name)
{
    QString path = name;
    path.replace(u'\\', u'/');
    QStringList kept;
    for (const QString &step : path.split(u'/', Qt::SkipEmptyParts)) {
        if (step == u".")
            continue;
        if (step == u"..") {
            if (!kept.isEmpty())
                kept.removeLast();
            continue;
        }
        kept.append(step);
    }
    return kept.join(u'/');
}

void MemberCatalogue::add(const QStringList &inside, const QByteArray &bytes)
{
    if (inside.isEmpty())
        return;
    const QString key = PlaceKey(inside.mid(0, inside.size() - 1), MemberPath(inside.last()));
    m_exact.insert(key, inside);
    const QString folded = key.toLower();
    if (!m_folded.contains(folded))
        m_folded.insert(folded, inside);
    const QString chain = ChainKey(inside);
    if (IsTextFileName(inside.last()))
        m_textReferences.insert(chain, ReferencesInText(QByteArrayView(bytes)));
    // The bytes may lie in the walk's own memory, gone after the member:
    // a member kept is copied.
    if (m_keep.contains(chain))
        m_kept.insert(chain, QByteArray(bytes.constData(), bytes.size()));
}

bool MemberCatalogue::wantsBytesOf(const QStringList &inside) const
{
    return !inside.isEmpty() && (IsTextFileName(inside.last()) || m_keep.contains(ChainKey(inside)));
}

std::optional<QStringList> MemberCatalogue::find(const QStringList &container, const QString &path) const
{
    const QString key = PlaceKey(container, path);
    if (const auto exact = m_exact.constFind(key); exact != m_exact.cend())
        return *exact;
    if (const auto folded = m_folded.constFind(key.toLower()); folded != m_folded.cend())
        return *folded;
    return std::nullopt;
}

QStringList MemberCatalogue::textReferences(const QStringList &inside) const
{
    return m_textReferences.value(ChainKey(inside));
}

void MemberCatalogue::keepBytesOf(const QList<QStringList> &chains)
{
    for (const QStringList &chain : chains)
        m_keep.insert(ChainKey(chain));
}

std::optional<QByteArray> MemberCatalogue::keptBytes(const QStringList &inside) const
{
    if (const auto kept = m_kept.constFind(ChainKey(inside)); kept != m_kept.cend())
        return *kept;
    return std::nullopt;
}

} // namespace torvane
