/*
 * Recognises and builds the names of a cache's files, and reads byte ranges from them by name. Two
 * sources answer the same calls: a folder on disk, which opens files on first use and keeps
 * handles for later reads, and a set of files held in memory. In both, a read gives the whole
 * range asked for or nothing, so callers never have to deal with a short result.
 */
#include "containers/BlockFileCacheFiles.h"

#include <QDir>
#include <QFileInfo>

namespace torvane {

namespace {

constexpr uint32_t kMaxBlockFileNumber = 255;

// Empty text is refused, so a bare prefix such as "data_" doesn't count as a name.
bool AllOf(QStringView text, bool (*accepted)(char16_t))
{
    for (const QChar c : text) {
        if (!accepted(c.unicode()))
            return false;
    }
    return !text.isEmpty();
}

bool IsDecimalDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool IsLowerHexDigit(char16_t c)
{
    return IsDecimalDigit(c) || (c >= u'a' && c <= u'f');
}

} // namespace

bool IsCacheBlockFileName(const QString &name)
{
    // The cut is limited to the name's size because slicing past the end is not allowed, and the
    // prefix is checked only afterwards.
    const QStringView number = QStringView(name).sliced(std::min<qsizetype>(5, name.size()));
    // "data_0" and "data_255" pass, "data_07" and "data_256" don't. The digit check comes before
    // number[0] is read, as it also rules out an empty number.
    return name.startsWith(u"data_") && number.size() <= 3 && AllOf(number, IsDecimalDigit)
           && (number.size() == 1 || number[0] != u'0') && number.toUInt() <= kMaxBlockFileNumber;
}

bool IsCacheExternalFileName(const QString &name)
{
    const QStringView number = QStringView(name).sliced(std::min<qsizetype>(2, name.size()));
    return name.startsWith(u"f_") && (number.size() == 6 || number.size() == 7) && AllOf(number, IsLowerHexDigit);
}

QString CacheBlockFileName(int number)
{
    return QStringLiteral("data_%1").arg(number);
}

QString CacheExternalFileName(uint32_t number)
{
    // Six is the least width: 0x1a gives "f_00001a", while 0x1000000 gives seven digits, the other
    // length the name check accepts.
    return QStringLiteral("f_%1").arg(number, 6, 16, QLatin1Char('0'));
}

CacheFolderFiles::CacheFolderFiles(const QString &indexPath)
    : m_indexPath(indexPath), m_folder(QFileInfo(indexPath).path())
{
}

QString CacheFolderFiles::pathOf(const QString &name) const
{
    // The index keeps the path it was given, whatever its file name on disk.
    return name == u"index" ? m_indexPath : m_folder + u'/' + name;
}

QFile *CacheFolderFiles::opened(const QString &name)
{
    // A hit may hold a null pointer: a block file that could not be opened is remembered as such
    // and not tried again.
    if (const auto found = m_open.constFind(name); found != m_open.cend())
        return found->get();
    if (m_external && name == m_externalName)
        return m_external.get();
    // A link is never followed out of the folder, as the folder walk follows none.
    const QString path = pathOf(name);
    auto file = std::make_shared<QFile>(path);
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || !file->open(QIODevice::ReadOnly))
        file.reset();
    // Only the latest external file stays open, so a cache with thousands of them doesn't use up
    // the descriptors. A pointer to one is therefore good only until another external file is
    // asked for.
    if (IsCacheExternalFileName(name)) {
        m_external = file;
        m_externalName = name;
    } else {
        m_open.insert(name, file);
    }
    return file.get();
}

std::optional<int64_t> CacheFolderFiles::size(const QString &name)
{
    QFile *file = opened(name);
    if (!file)
        return std::nullopt;
    return file->size();
}

std::optional<QByteArray> CacheFolderFiles::read(const QString &name, int64_t offset, int64_t length)
{
    QFile *file = opened(name);
    // The offset is checked against the size first, so the subtraction can't go negative, and no
    // sum of offset and length is formed that could overflow.
    if (!file || offset < 0 || length < 0 || offset > file->size() || length > file->size() - offset
        || !file->seek(offset))
        return std::nullopt;
    QByteArray bytes = file->read(length);
    if (bytes.size() != length)
        return std::nullopt;
    return bytes;
}

QStringList CacheFolderFiles::externalFiles()
{
    QStringList names = QDir(m_folder).entryList({QStringLiteral("f_*")}, QDir::Files | QDir::NoSymLinks | QDir::Hidden,
                                                 QDir::Name);
    names.removeIf([](const QString &name) { return !IsCacheExternalFileName(name); });
    return names;
}

std::optional<int64_t> CacheFilesInMemory::size(const QString &name)
{
    const auto found = m_files.constFind(name);
    if (found == m_files.cend())
        return std::nullopt;
    return found->size();
}

std::optional<QByteArray> CacheFilesInMemory::read(const QString &name, int64_t offset, int64_t length)
{
    const auto found = m_files.constFind(name);
    if (found == m_files.cend() || offset < 0 || length < 0 || offset > found->size()
        || length > found->size() - offset)
        return std::nullopt;
    return found->mid(static_cast<qsizetype>(offset), static_cast<qsizetype>(length));
}

QStringList CacheFilesInMemory::externalFiles()
{
    QStringList names;
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
        if (IsCacheExternalFileName(it.key()))
            names.push_back(it.key());
    }
    return names;
}

} // namespace torvane
