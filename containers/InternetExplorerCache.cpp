/*
 * Turns a cache index and the folders beside it into a list of files with addresses. open() takes
 * two passes: it first reads the index's URL items into a table keyed by folder and file name,
 * then walks the folders on disk and looks each file up there, so a file without an item is still
 * listed, only with no address. m_files is filled in step with the members, and streamMember()
 * finds its path there by member.index.
 */
#include "containers/InternetExplorerCache.h"

#include "common/ByteView.h"
#include "common/PathBytes.h"
#include "containers/CacheKeys.h"
#include "containers/MemberSinks.h"

#include <libmsiecf.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <optional>
#include <vector>

namespace torvane {

namespace {

constexpr int64_t kFilePiece = 256 * 1024;
constexpr int kMaxCacheFolders = 256;
constexpr size_t kCacheFolderNameSize = 9;  // eight letters and the NUL

// The field of an index's header that libmsiecf sizes a table by: the
// number of cache folders, each a 12-byte entry. A header that claims more
// folders than an index has is refused before libmsiecf allocates for it.
constexpr int64_t kFolderCountField = 72;

// Reads the first 76 bytes, just enough to hold the four-byte count at 72. A count of 256 passes,
// 257 does not, and a file that cannot be opened is refused.
bool IndexHeaderIsSane(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(kFolderCountField + 4);
    const ByteView view{QByteArrayView(header)};
    const std::optional<uint32_t> folders = view.u32(kFolderCountField);
    return folders && *folders <= uint32_t{kMaxCacheFolders};
}

// libmsiecf's objects, freed with their owner.
struct IndexFile {
    // Set once initialized, even when opening then fails; `opened` tells the destructor whether
    // there is also something to close before the free.
    libmsiecf_file_t *file = nullptr;
    bool opened = false;
    ~IndexFile()
    {
        if (opened)
            libmsiecf_file_close(file, nullptr);
        if (file)
            libmsiecf_file_free(&file, nullptr);
    }
    bool open(const QString &path)
    {
        if (!IndexHeaderIsSane(path) || libmsiecf_file_initialize(&file, nullptr) != 1)
            return false;
        opened = libmsiecf_file_open(file, PathToBytes(path).constData(), LIBMSIECF_OPEN_READ, nullptr) == 1;
        return opened;
    }
};

// Declared inside the loop over items, so each handle is freed before the next is fetched and
// before its IndexFile closes.
struct Item {
    libmsiecf_item_t *item = nullptr;
    ~Item()
    {
        if (item)
            libmsiecf_item_free(&item, nullptr);
    }
};

using Utf8Getter = int (*)(libmsiecf_item_t *, uint8_t *, size_t, libmsiecf_error_t **);
using SizeGetter = int (*)(libmsiecf_item_t *, size_t *, libmsiecf_error_t **);

// Asks for the size first, then for the text into a buffer of that size. A failed call, a size of
// 0 or one above 65536 gives an empty string, which open() takes as no value. The text is read up
// to its NUL.
QString Utf8Field(libmsiecf_item_t *item, SizeGetter sizeOf, Utf8Getter get)
{
    size_t size = 0;
    if (sizeOf(item, &size, nullptr) != 1 || size == 0 || size > (1 << 16))
        return QString();
    std::vector<uint8_t> text(size);
    if (get(item, text.data(), size, nullptr) != 1)
        return QString();
    return QString::fromUtf8(reinterpret_cast<const char *>(text.data()));
}

// The folder names the index gives, by their index; empty for one that is
// no name.
QStringList FolderNames(libmsiecf_file_t *file)
{
    int count = 0;
    QStringList names;
    if (libmsiecf_file_get_number_of_cache_directories(file, &count, nullptr) != 1)
        return names;
    // A name that fails or is refused still takes its slot: items refer to folders by position, so
    // dropping slot 1 of 3 would give slot 2's files the wrong folder.
    for (int i = 0; i < std::min(count, kMaxCacheFolders); ++i) {
        char name[kCacheFolderNameSize] = {};
        if (libmsiecf_file_get_cache_directory_name(file, i, name, sizeof name, nullptr) != 1)
            name[0] = '\0';
        const QString folder = QString::fromLatin1(name);
        // A folder name that leads out of the index's folder is none.
        names.push_back(folder.contains(u'/') || folder.contains(u'\\') || folder.startsWith(u'.') ? QString()
                                                                                                  : folder);
    }
    return names;
}

// The entry `name` of `folder` compared without case, as Windows names
// them; empty when there is none.
QString EntryWithoutCase(const QDir &folder, const QString &name, QDir::Filters filters)
{
    // Gives the spelling on disk, not the index's, so that the path also works on a file system
    // that minds case.
    for (const QString &entry : folder.entryList(filters | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return QString();
}

} // namespace

QStringList InternetExplorerCacheFolders(const QString &indexPath)
{
    QFile index(indexPath);
    if (!index.open(QIODevice::ReadOnly) || !index.read(24).startsWith("Client UrlCache MMF Ver "))
        return {};
    IndexFile file;
    if (!file.open(indexPath))
        return {};
    const QDir beside = QFileInfo(indexPath).dir();
    QStringList folders;
    for (const QString &name : FolderNames(file.file)) {
        const QString entry = name.isEmpty() ? QString() : EntryWithoutCase(beside, name, QDir::Dirs);
        // Two slots can lead to the same folder; kept once, its files are not listed twice.
        if (!entry.isEmpty() && !folders.contains(entry))
            folders.push_back(entry);
    }
    return folders;
}

InternetExplorerCacheContainer::InternetExplorerCacheContainer(ContainerBytes bytes) : m_bytes(std::move(bytes)) {}

bool InternetExplorerCacheContainer::open()
{
    m_members.clear();
    m_files.clear();
    const auto tail = m_bytes.fileTail();
    if (!tail || tail->second != 0) {
        setError(QStringLiteral("its cache folders are found only beside an index that is a file of its own"));
        return false;
    }
    const QString indexPath = tail->first;
    IndexFile file;
    if (!file.open(indexPath)) {
        setError(QStringLiteral("libmsiecf cannot read it"));
        return false;
    }
    const QDir beside = QFileInfo(indexPath).dir();
    const QStringList folderNames = FolderNames(file.file);
    // The addresses the index gives its files, by folder and file name.
    QHash<QString, QString> addresses;
    int items = 0;
    // Without a count the listing goes on with no addresses: the files can still be found on disk.
    if (libmsiecf_file_get_number_of_items(file.file, &items, nullptr) != 1)
        items = 0;
    for (int i = 0; i < items; ++i) {
        Item item;
        uint8_t type = 0;
        uint8_t folder = 0;
        // The order matters: the item must be fetched before its type is asked, and be a URL
        // before the URL getters are called. The folder number comes from the index, so it is
        // checked against the names before it is used.
        if (libmsiecf_file_get_item_by_index(file.file, i, &item.item, nullptr) != 1
            || libmsiecf_item_get_type(item.item, &type, nullptr) != 1 || type != LIBMSIECF_ITEM_TYPE_URL
            || libmsiecf_url_get_cache_directory_index(item.item, &folder, nullptr) != 1
            || folder >= folderNames.size() || folderNames[folder].isEmpty())
            continue;
        const QString name = Utf8Field(item.item, libmsiecf_url_get_utf8_filename_size, libmsiecf_url_get_utf8_filename);
        const QString location =
            Utf8Field(item.item, libmsiecf_url_get_utf8_location_size, libmsiecf_url_get_utf8_location);
        const QString url = AbsoluteUrl(location.toUtf8());
        // Lower case here and in the lookup, as index and disk may differ: `ABCD1234` and
        // `Logo[1].gif` give `abcd1234/logo[1].gif`. A later item with the same key replaces the
        // earlier one.
        if (!name.isEmpty() && !url.isEmpty())
            addresses.insert(folderNames[folder].toLower() + u'/' + name.toLower(), url);
    }
    // Every file of the folders: those the index names with their address.
    for (const QString &folderName : InternetExplorerCacheFolders(indexPath)) {
        const QDir folder(beside.filePath(folderName));
        for (const QFileInfo &info :
             folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Name)) {
            if (!info.isFile() || info.isSymLink())
                continue;
            ContainerMember member;
            member.index = static_cast<int>(m_files.size());
            member.name = info.fileName();
            member.size = info.size();
            member.url = addresses.value(folderName.toLower() + u'/' + info.fileName().toLower());
            // A refusal ends the whole listing, not just this folder, and what was listed so far
            // stands.
            if (!addMember(std::move(member)))
                return true;
            m_files.push_back(info.filePath());
        }
    }
    if (m_members.isEmpty()) {
        setError(QStringLiteral("its cache folders hold no file"));
        return false;
    }
    return true;
}

bool InternetExplorerCacheContainer::streamMember(const ContainerMember &member, int64_t cap, MemberByteSink &sink)
{
    QFile file(m_files[member.index]);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(file.errorString());
        return false;
    }
    CappedSink capped(sink, cap);
    QByteArray piece(kFilePiece, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(piece.data(), piece.size());
        if (read < 0) {
            setError(file.errorString());
            return false;
        }
        if (read == 0)
            return true;
        // A false from take() has two meanings: data past the cap is an error, while a sink that
        // wants no more ends the read early as a success.
        if (!capped.take(ByteView(reinterpret_cast<const uint8_t *>(piece.constData()), read))) {
            if (capped.over()) {
                setError(QStringLiteral("the file grew past its size"));
                return false;
            }
            return true;
        }
    }
}

} // namespace torvane
