#include "containers/RarArchive.h"

#include "common/PathBytes.h"
#include "common/TempFiles.h"
#include "common/WriteAll.h"
#include "containers/ContainersLog.h"
#include "containers/RarUnarchiver.h"
#include "containers/RarUnpackProcess.h"

#include <QFile>

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <unistd.h>

namespace torvane {

namespace {

// The RAR 2.9 decoder is the first libarchive decodes; older compression
// ("Prefix found", "Invalid location to Huffman tree") goes to unar.
constexpr uint8_t kFirstLibarchiveUnpackVersion = 29;
constexpr int64_t kCopyPieceSize = 64 * 1024;

} // namespace

uint32_t RarCrc32(const QByteArray &bytes)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    const auto *data = reinterpret_cast<const Bytef *>(bytes.constData());
    qsizetype left = bytes.size();
    while (left > 0) {
        const auto piece = static_cast<uInt>(std::min<qsizetype>(left, 1 << 30));
        crc = crc32(crc, data, piece);
        data += piece;
        left -= piece;
    }
    return static_cast<uint32_t>(crc);
}

// unar reads archives from files of their own; when the archive does not
// start its file, a copy of the archive part is made on first need and
// removed with the archive object, whatever happened in between.
struct RarArchive::ArchiveCopy {
    QString path;
    bool failed = false;
    ~ArchiveCopy()
    {
        if (!path.isEmpty())
            ::unlink(PathToBytes(path).constData());
    }
};

RarArchive::RarArchive() = default;

RarArchive::~RarArchive() = default;

IoResult RarArchive::open(const QString &path, int64_t offset)
{
    m_libarchive.reset();
    m_copy.reset();
    m_catalogue = {};
    m_lastBackend = RarBackend::None;
    if (IoResult opened = m_part.open(path, offset); !opened)
        return opened;
    if (IoResult read = ReadRarCatalogue(m_part, m_catalogue); !read)
        return read;
    m_libarchive = std::make_unique<LibarchiveRarReader>(m_part);
    return IoResult::success();
}

bool RarArchive::needsUnarchiver(const RarMember &member) const
{
    if (m_catalogue.solid || member.isSolid)
        return true;
    return member.method != kRarMethodStore && member.unpackVersion < kFirstLibarchiveUnpackVersion;
}

std::optional<QByteArray> RarArchive::unpack(const RarMember &member, int64_t maxSize)
{
    m_lastFailure.clear();
    if (member.isDirectory || member.isSymlink || member.isEncrypted || member.isSplit)
        return failed(QStringLiteral("a folder, link, encrypted or split member"));
    if (member.unpackedSize > maxSize || !m_libarchive)
        return failed(QStringLiteral("larger than a member unpacked into memory may be"));
    auto matches = [&member](const QByteArray &content) {
        return content.size() == member.unpackedSize && RarCrc32(content) == member.crc;
    };
    if (!needsUnarchiver(member)) {
        // Stored data are only copied, in process; compressed data go
        // through libarchive's decoder in the bounded helper process.
        std::optional<QByteArray> content = member.method == kRarMethodStore
            ? m_libarchive->unpack(member.index, member.unpackedSize)
            : UnpackInHelperProcess(m_part.path(), m_part.offset(), member.index, member.unpackedSize);
        if (content && matches(*content)) {
            m_lastBackend = RarBackend::Libarchive;
            return content;
        }
        if (!content && member.method == kRarMethodStore)
            qCDebug(lcContainers).noquote() << "libarchive cannot read" << member.name << "of"
                                  << m_part.path() << ":" << m_libarchive->lastError();
        // Stored bytes read whole are what unar would give as well: damaged.
        if (content && content->size() == member.unpackedSize && member.method == kRarMethodStore)
            return failed(QStringLiteral("its stored bytes do not match their CRC32"));
    }
    std::optional<QByteArray> content = unpackWithUnarchiver(member);
    if (content && matches(*content)) {
        m_lastBackend = RarBackend::Unarchiver;
        return content;
    }
    return failed(QStringLiteral("no back end unpacked it to its size and CRC32"));
}

std::nullopt_t RarArchive::failed(const QString &why)
{
    if (m_lastFailure.isEmpty())
        m_lastFailure = why;
    return std::nullopt;
}

QList<RarFileError> RarArchive::takeFileErrors()
{
    return std::exchange(m_fileErrors, {});
}

std::optional<QByteArray> RarArchive::unpackWithUnarchiver(const RarMember &member)
{
    if (FindUnarchiver().isEmpty())
        return failed(QStringLiteral("unar, which reads it, is not installed"));
    const QString &archivePath = standaloneArchivePath();
    if (archivePath.isEmpty())
        return std::nullopt;
    // Output beyond the declared size cannot match it: unar is stopped there.
    return UnpackWithUnarchiver(archivePath, member.index, member.unpackedSize);
}

const QString &RarArchive::standaloneArchivePath()
{
    if (m_part.offset() == 0)
        return m_part.path();
    if (!m_copy)
        m_copy = std::make_unique<ArchiveCopy>();
    if (!m_copy->path.isEmpty() || m_copy->failed)
        return m_copy->path;

    // "~" + number + ".rar" in the temporary folder, created exclusively.
    QFile file;
    const CreatedTempFile created = CreateFreeTempFile(QStringLiteral("~"), QStringLiteral("rar"), file);
    if (!created) {
        m_copy->failed = true;
        m_fileErrors.append({created.path, created.error, true});
        failed(QStringLiteral("the archive could not be copied for unar"));
        return m_copy->path;
    }
    m_copy->path = created.path;
    bool copied = true;
    QByteArray piece(kCopyPieceSize, Qt::Uninitialized);
    for (int64_t position = 0; copied && position < m_part.length();) {
        const PartRead read = m_part.readAt(position, piece.data(), piece.size());
        if (read.count == 0) {
            // Nothing read before the part's end without a reason: the file shrank.
            m_fileErrors.append({m_part.path(), read.ok() ? EIO : read.result.error, false});
            copied = false;
        } else if (const int error = WriteAll(file.handle(), piece.constData(), size_t(read.count))) {
            m_fileErrors.append({m_copy->path, error, true});
            copied = false;
        }
        position += read.count;
    }
    file.close();
    if (!copied) {
        ::unlink(PathToBytes(m_copy->path).constData());
        m_copy->path.clear();
        m_copy->failed = true;
        failed(QStringLiteral("the archive could not be copied for unar"));
    }
    return m_copy->path;
}

} // namespace torvane
