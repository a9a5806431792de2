/*
 * Indexes container members by string keys built from their name chains, so that a path asked for
 * later leads back to a chain. A member's bytes are at hand only during add(), so text references
 * are read there and bytes to be kept are located or copied there. keepBytesOf() therefore has to
 * name its chains before the walk that adds them; kept() and keptBytes() find nothing for the
 * others.
 */
#include "discovery/MemberCatalogue.h"

#include "common/TempFiles.h"
#include "common/WriteAll.h"
#include "discovery/DiscoveryLog.h"
#include "discovery/TextReferences.h"
#include "movies/FileReference.h"

#include <QFile>

namespace torvane {

namespace {

// Names may hold any character but the separator of the chain.
constexpr QChar kChainSeparator = u'\x1f';

QString ChainKey(const QStringList &chain)
{
    return chain.join(kChainSeparator);
}

// Joins a container's chain and a path inside it: {"disc.iso"} and "data/a.swf" give "disc.iso",
// the separator, "data/a.swf". The separator keeps a container's name from running into the path.
QString PlaceKey(const QStringList &container, const QString &path)
{
    return ChainKey(container) + kChainSeparator + path;
}

// Removes a kept copy with the last KeptMember that names it.
struct KeptCopy {
    QString path;
    ~KeptCopy() { QFile::remove(path); }
};

// The member's bytes copied, stretch by stretch, into a file of the run's
// temporary folder; nothing when that cannot be written.
std::optional<KeptMember> CopyOfMember(const VisitedMember &bytes)
{
    QFile file;
    const CreatedTempFile created = CreateFreeTempFile(QStringLiteral("kept"), QStringLiteral("bin"), file);
    if (!created)
        return std::nullopt;
    // Made before the bytes are copied, so that leaving early after a failed read or write removes
    // the partial file.
    auto copy = std::make_shared<KeptCopy>();
    copy->path = created.path;
    bool written = true;
    const bool read = bytes.read([&](ByteView piece) {
        written = WriteAll(file.handle(), piece.data(), static_cast<size_t>(piece.size())) == 0;
        return written;
    });
    if (!read || !written)
        return std::nullopt;
    return KeptMember{created.path, ByteRange{0, bytes.length()}, std::move(copy)};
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
        // A ".." with nothing before it is dropped, not refused: "../a/./b/../c.swf" becomes
        // "a/c.swf".
        if (step == u"..") {
            if (!kept.isEmpty())
                kept.removeLast();
            continue;
        }
        kept.append(step);
    }
    return kept.join(u'/');
}

void MemberCatalogue::add(const QStringList &inside, const VisitedMember &bytes)
{
    if (inside.isEmpty())
        return;
    // Only the last name is normalised. The container's names stay as the walk gave them, and
    // find() must be handed them in that form.
    const QString key = PlaceKey(inside.mid(0, inside.size() - 1), MemberPath(inside.last()));
    // When two members share a key, the later one replaces the earlier here, while the lowercase
    // table keeps the first.
    m_exact.insert(key, inside);
    const QString folded = key.toLower();
    if (!m_folded.contains(folded))
        m_folded.insert(folded, inside);
    const QString chain = ChainKey(inside);
    if (IsTextFileName(inside.last())) {
        TextReferences references;
        bytes.read([&](ByteView piece) {
            references.feed(piece);
            return true;
        });
        m_textReferences.insert(chain, references.finish());
    }
    if (!m_keep.contains(chain))
        return;
    // The source stays; any other file, or the walk's memory, goes after
    // the member: that member is copied.
    if (bytes.inFile() && bytes.lasting) {
        m_kept.insert(chain, KeptMember{bytes.path, bytes.range, nullptr});
        return;
    }
    if (std::optional<KeptMember> copy = CopyOfMember(bytes))
        m_kept.insert(chain, std::move(*copy));
    else
        qCDebug(lcDiscovery).noquote() << "cannot keep a copy of" << inside.join(QStringLiteral(" › "));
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
    // The whole key is lowered, so the container's names match in any case too, not just the path.
    if (const auto folded = m_folded.constFind(key.toLower()); folded != m_folded.cend())
        return *folded;
    return std::nullopt;
}

QStringList MemberCatalogue::textReferences(const QStringList &inside) const
{
    // An unknown member gives an empty list, just as a text without references does.
    return m_textReferences.value(ChainKey(inside));
}

void MemberCatalogue::keepBytesOf(const QList<QStringList> &chains)
{
    for (const QStringList &chain : chains)
        m_keep.insert(ChainKey(chain));
}

std::optional<KeptMember> MemberCatalogue::kept(const QStringList &inside) const
{
    if (const auto kept = m_kept.constFind(ChainKey(inside)); kept != m_kept.cend())
        return *kept;
    return std::nullopt;
}

std::optional<QByteArray> MemberCatalogue::keptBytes(const QStringList &inside) const
{
    const std::optional<KeptMember> member = kept(inside);
    if (!member)
        return std::nullopt;
    QFile file(member->path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(member->range.offset))
        return std::nullopt;
    QByteArray bytes = file.read(member->range.length);
    // A short read counts as a failure, so a caller gets the whole member or nothing.
    if (bytes.size() != member->range.length)
        return std::nullopt;
    return bytes;
}

} // namespace torvane
