/*
 * Presents a block-file cache as a list of bodies to search. open() takes the entries from
 * ReadBlockFileCache(), then the external files that no entry names, and fills the member list and
 * m_bodies in step, so a member's index leads to its place and encoding. From there a body goes
 * one of two ways: unpackedFile() points at bytes stored plain on disk, while streamMember() reads
 * them through m_files and decodes them into a sink.
 */
#include "containers/BlockFileCacheContainer.h"

#include "containers/CacheKeys.h"
#include "containers/ContentDecoding.h"
#include "containers/StoredBody.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>

namespace torvane {

QStringList ChromiumBlockFileCacheFiles(const QString &indexPath)
{
    CacheFolderFiles files(indexPath);
    if (!IsBlockFileCache(files))
        return {};
    QStringList names = QFileInfo(indexPath).dir().entryList(QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Name);
    // The name `index` fits neither pattern, so the container itself is not in the list.
    names.removeIf([](const QString &name) { return !IsCacheBlockFileName(name) && !IsCacheExternalFileName(name); });
    return names;
}

BlockFileCacheContainer::BlockFileCacheContainer(ContainerBytes bytes) : m_bytes(std::move(bytes)) {}

BlockFileCacheContainer::BlockFileCacheContainer(std::unique_ptr<BlockFileCacheFiles> files)
    : m_files(std::move(files))
{
}

bool BlockFileCacheContainer::open()
{
    m_members.clear();
    m_bodies.clear();
    if (m_bytes) {
        const auto tail = m_bytes->fileTail();
        if (!tail || tail->second != 0) {
            setError(QStringLiteral("its block files are found only beside an index that is a file of its own"));
            return false;
        }
        m_files = std::make_unique<CacheFolderFiles>(tail->first);
    }
    const auto listing = ReadBlockFileCache(*m_files);
    if (!listing) {
        setError(QStringLiteral("the files beside it make no block-file cache"));
        return false;
    }
    // Counts only the entries without an address, so their names run "entry 1", "entry 2" whatever
    // lies between them.
    int withoutAddress = 0;
    for (const BlockFileCacheEntry &entry : listing->entries) {
        ContainerMember member;
        member.index = static_cast<int>(m_bodies.size());
        member.url = entry.url;
        member.name = entry.url.isEmpty() ? QStringLiteral("entry %1").arg(++withoutAddress) : UrlFileName(entry.url);
        if (member.name.isEmpty())
            member.name = QStringLiteral("index");
        // The stored length is the member's size only when nothing has to be decoded; -1 stands
        // for a size not known before decoding.
        member.size = ContentDecoding(QByteArrayView(entry.contentEncoding)).identity() ? entry.body.length : -1;
        if (!addMember(std::move(member)))
            break;
        // Added only after its member was accepted: a body without a member would shift the index
        // of those that follow and raise the count readableMembers() gives.
        m_bodies.push_back({entry.body, entry.contentEncoding});
    }
    // An external file no entry names (an entry evicted, a table cut
    // short) is searched as it is, since the folder walk leaves it here.
    for (const QString &name : m_files->externalFiles()) {
        const auto size = m_files->size(name);
        if (listing->externalFilesNamed.contains(name) || !size)
            continue;
        ContainerMember member;
        member.index = static_cast<int>(m_bodies.size());
        member.name = name;
        member.size = *size;
        if (!addMember(std::move(member)))
            break;
        // The empty encoding has the file served as it lies, from offset 0 over its whole size.
        m_bodies.push_back({CacheStreamPlace{name, 0, *size}, QByteArray()});
    }
    // This is a notice, not a failure: the members found so far stay usable and open() still
    // returns true.
    if (listing->cut)
        setError(QStringLiteral("its table leads to more entries than are read in one cache: the rest are skipped"));
    if (m_members.isEmpty()) {
        setError(QStringLiteral("it holds no body"));
        return false;
    }
    return true;
}

const BlockFileCacheContainer::Body *BlockFileCacheContainer::bodyOf(const ContainerMember &member) const
{
    if (member.index < 0 || static_cast<size_t>(member.index) >= m_bodies.size())
        return nullptr;
    return &m_bodies[static_cast<size_t>(member.index)];
}

std::optional<MemberFile> BlockFileCacheContainer::unpackedFile(const ContainerMember &member, int64_t maxSize)
{
    // A body stored as it is is searched where it lies.
    const Body *body = bodyOf(member);
    if (!body || !ContentDecoding(QByteArrayView(body->contentEncoding)).identity())
        return std::nullopt;
    const CacheStreamPlace &place = body->place;
    const QString path = m_files->pathOf(place.file);
    const auto size = m_files->size(place.file);
    // The body must lie wholly inside the file as it is now: one at offset 8192 with length 1000
    // needs at least 9192 bytes. Without a path, or past the output cap, there is no file range to
    // offer either.
    if (path.isEmpty() || !size || *size < place.offset + place.length || !outputCap(member, maxSize))
        return std::nullopt;
    return MemberFile{path, place.offset, place.length};
}

bool BlockFileCacheContainer::streamMember(const ContainerMember &member, int64_t cap, MemberByteSink &sink)
{
    const Body &body = m_bodies[static_cast<size_t>(member.index)];
    // `at` counts from the start of the body, so the place's offset is added. The file readers
    // return exactly `count` bytes or nothing, which is what keeps the copy within the bytes
    // returned.
    const auto read = [&](int64_t at, char *into, int64_t count) {
        const auto bytes = m_files->read(body.place.file, body.place.offset + at, count);
        if (bytes)
            std::memcpy(into, bytes->constData(), static_cast<size_t>(count));
        return bytes.has_value();
    };
    QString error;
    if (!StreamStoredBody(read, body.place.length, QByteArrayView(body.contentEncoding), cap, sink, error)) {
        setError(error);
        return false;
    }
    return true;
}

} // namespace torvane
