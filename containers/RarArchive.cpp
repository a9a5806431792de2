#include "containers/RarArchive.h"

#include "common/PathBytes.h"
#include "common/TempFiles.h"
#include "common/WriteAll.h"
#include "containers/ContainersLog.h"
#include "containers/MemberSinks.h"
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

uint32_t RarCrc32(ByteView bytes, uint32_t crc)
{
    uLong running = crc;
    const uint8_t *data = bytes.data();
    for (int64_t left = bytes.size(); left > 0;) {
        const auto piece = static_cast<uInt>(std::min<int64_t>(left, 1 << 30));
        running = crc32(running, data, piece);
        data += piece;
        left -= piece;
    }
    return static_cast<uint32_t>(running);
}

uint32_t RarCrc32(const QByteArray &bytes)
{
    return RarCrc32(ByteView(QByteArrayView(bytes)), static_cast<uint32_t>(crc32(0L, Z_NULL, 0)));
}

namespace {

// Passes a member's bytes on while it counts them and carries their CRC32.
class CheckedMember final : public MemberByteSink {
public:
    explicit CheckedMember(MemberByteSink &next) : m_next(next) {}
    bool take(ByteView piece) override
    {
        m_crc = RarCrc32(piece, m_crc);
        m_count += piece.size();
        m_declined = !m_next.take(piece);
        return !m_declined;
    }
    bool matches(const RarMember &member) const { return m_count == member.unpackedSize && m_crc == member.crc; }
    bool wholeSize(const RarMember &member) const { return m_count == member.unpackedSize; }
    bool handed() const { return m_count > 0; }
    // The sink wanted no more: what it had is all it asked for.
    bool declined() const { return m_declined; }

private:
    MemberByteSink &m_next;
    uint32_t m_crc = static_cast<uint32_t>(crc32(0L, Z_NULL, 0));
    int64_t m_count = 0;
    bool m_declined = false;
};

} // namespace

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
    if (member.unpackedSize > maxSize) {
        m_lastFailure = QStringLiteral("larger than a member unpacked into memory may be");
        return std::nullopt;
    }
    GatheredMember gathered;
    gathered.bytes.reserve(static_cast<qsizetype>(member.unpackedSize));
    if (!stream(member, maxSize, gathered))
        return std::nullopt;
    return std::move(gathered.bytes);
}

bool RarArchive::stream(const RarMember &member, int64_t maxSize, MemberByteSink &sink)
{
    m_lastFailure.clear();
    if (member.isDirectory || member.isSymlink || member.isEncrypted || member.isSplit)
        return failed(QStringLiteral("a folder, link, encrypted or split member"));
    if (member.unpackedSize > maxSize || !m_libarchive)
        return failed(QStringLiteral("larger than the limit of %1 bytes").arg(maxSize));
    if (!needsUnarchiver(member)) {
        // Stored data are only copied, in process; compressed data go
        // through libarchive's decoder in the bounded helper process.
        CheckedMember checked(sink);
        const bool read = member.method == kRarMethodStore
            ? m_libarchive->stream(member.index, member.unpackedSize, checked)
            : StreamInHelperProcess(m_part.path(), m_part.offset(), member.index, member.unpackedSize, checked);
        if (checked.declined() || (read && checked.matches(member))) {
            m_lastBackend = RarBackend::Libarchive;
            return true;
        }
        if (!read && member.method == kRarMethodStore)
            qCDebug(lcContainers).noquote() << "libarchive cannot read" << member.name << "of"
                                  << m_part.path() << ":" << m_libarchive->lastError();
        // Stored bytes read whole are what unar would give as well: damaged.
        if (read && checked.wholeSize(member) && member.method == kRarMethodStore)
            return failed(QStringLiteral("its stored bytes do not match their CRC32"));
        if (checked.handed() && !sink.restart())
            return failed(QStringLiteral("libarchive failed half way and the member cannot be read again"));
    }
    CheckedMember checked(sink);
    if (streamWithUnarchiver(member, checked) && (checked.declined() || checked.matches(member))) {
        m_lastBackend = RarBackend::Unarchiver;
        return true;
    }
    return failed(QStringLiteral("no back end unpacked it to its size and CRC32"));
}

bool RarArchive::failed(const QString &why)
{
    if (m_lastFailure.isEmpty())
        m_lastFailure = why;
    return false;
}

QList<RarFileError> RarArchive::takeFileErrors()
{
    return std::exchange(m_fileErrors, {});
}

bool RarArchive::streamWithUnarchiver(const RarMember &member, MemberByteSink &sink)
{
    if (FindUnarchiver().isEmpty())
        return failed(QStringLiteral("unar, which reads it, is not installed"));
    const QString &archivePath = standaloneArchivePath();
    if (archivePath.isEmpty())
        return false;
    // Output beyond the declared size cannot match it: unar is stopped there.
    return StreamWithUnarchiver(archivePath, member.index, member.unpackedSize, sink);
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
