/*
 * Keeps one range of bytes, in a file when m_path is set and in a shared byte array otherwise, and
 * hands it out in the form a reader needs. openPart() and fileTail() give access in place, while
 * asFile() falls back to a copy when the range is not a whole file. The private folder and the
 * copy are made on first request and reused by later calls. They belong to this object, so paths
 * into them must not be used after it is gone.
 */
#include "containers/ContainerBytes.h"

#include "common/PathBytes.h"
#include "common/TempFiles.h"
#include "common/UniqueFd.h"
#include "common/WriteAll.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace torvane {

namespace {

// The size of the file at `path`, -1 when it cannot be told. Names are the
// system's bytes, which Qt's file classes cannot always encode.
int64_t FileSize(const QString &path)
{
    struct stat info {};
    return ::stat(PathToBytes(path).constData(), &info) == 0 ? int64_t{info.st_size} : -1;
}

// `path` from the root: a program never takes a relative name that starts
// with "-" for a switch.
QString AbsolutePath(const QString &path)
{
    if (path.startsWith(u'/'))
        return path;
    // With a null buffer getcwd() allocates the result itself, which is why it is released with
    // free().
    char *cwd = ::getcwd(nullptr, 0);
    const QString folder = cwd ? PathFromBytes(QByteArray(cwd)) : QString();
    std::free(cwd);
    return folder + u'/' + path;
}

} // namespace

ContainerBytes ContainerBytes::InFile(const QString &path, int64_t offset, int64_t length)
{
    ContainerBytes bytes;
    bytes.m_path = path;
    // Only negative values are corrected here; the range is not compared with the file's size
    // until fileTail() or asFile() asks for it.
    bytes.m_offset = std::max<int64_t>(offset, 0);
    bytes.m_length = std::max<int64_t>(length, 0);
    return bytes;
}

ContainerBytes ContainerBytes::InMemory(const QByteArray &data, int64_t offset, int64_t length)
{
    ContainerBytes bytes;
    bytes.m_bytes = data;
    // The offset is clamped first because the length's limit depends on it. For 10 bytes, offset 8
    // and length 5 give 8 and 2; offset 12 gives 10 and an empty range.
    bytes.m_offset = std::clamp<int64_t>(offset, 0, data.size());
    bytes.m_length = std::clamp<int64_t>(length, 0, data.size() - bytes.m_offset);
    return bytes;
}

ContainerBytes ContainerBytes::sameRange() const
{
    ContainerBytes bytes;
    bytes.m_path = m_path;
    bytes.m_bytes = m_bytes;
    bytes.m_offset = m_offset;
    bytes.m_length = m_length;
    return bytes;
}

// Defaulted here and not in the header, where QTemporaryDir is only declared: unique_ptr needs the
// complete type to delete it.
ContainerBytes::ContainerBytes(ContainerBytes &&) noexcept = default;
ContainerBytes &ContainerBytes::operator=(ContainerBytes &&) noexcept = default;
ContainerBytes::~ContainerBytes() = default;

IoResult ContainerBytes::openPart(ArchivePart &part) const
{
    if (m_path.isEmpty()) {
        part.openBytes(reinterpret_cast<const uint8_t *>(m_bytes.constData()) + m_offset, m_length);
        return IoResult::success();
    }
    return part.open(m_path, m_offset);
}

PreparedPath ContainerBytes::privateFolder()
{
    if (!m_folder) {
        // Inside the run's own folder, so that a signal still removes it;
        // QTemporaryDir makes it readable by its owner only.
        const TempPathResult runFolder = RunTempFolder();
        if (!runFolder)
            return {{}, IoResult::failure(runFolder.error)};
        auto folder = std::make_unique<QTemporaryDir>(runFolder.path + QStringLiteral("container-XXXXXX"));
        if (!folder->isValid())
            return {{}, IoResult::failure(EACCES, folder->errorString())};
        // Kept only once it is valid, so a later call tries again after a failure.
        m_folder = std::move(folder);
    }
    return {m_folder->path(), IoResult::success()};
}

std::optional<std::pair<QString, int64_t>> ContainerBytes::fileTail() const
{
    // In a 100-byte file, offset 40 with length 60 qualifies, but length 50 does not, because a
    // reader given only the offset would run past the range.
    if (m_path.isEmpty() || FileSize(m_path) != m_offset + m_length)
        return std::nullopt;
    return std::make_pair(AbsolutePath(m_path), m_offset);
}

PreparedPath ContainerBytes::asFile()
{
    // FileSize() gives -1 on failure, which no stored length equals, so a file that cannot be
    // examined is not passed on as the whole range.
    if (!m_path.isEmpty() && m_offset == 0 && FileSize(m_path) == m_length)
        return {AbsolutePath(m_path), IoResult::success()};
    // Must come before writeCopy(), whose O_EXCL would refuse the name on a second call.
    if (!m_copy.isEmpty())
        return {m_copy, IoResult::success()};
    PreparedPath folder = privateFolder();
    if (!folder)
        return folder;
    const QString target = *folder + QStringLiteral("/container");
    if (IoResult written = writeCopy(target); !written)
        return {{}, std::move(written)};
    // Set only after the whole range is written, so a partial copy is not handed out.
    m_copy = target;
    return {m_copy, IoResult::success()};
}

IoResult ContainerBytes::writeCopy(const QString &target) const
{
    // O_EXCL refuses a name that already exists, O_CLOEXEC keeps the descriptor out of programs
    // started later, and 0600 leaves the copy to its owner.
    UniqueFd out(::open(PathToBytes(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!out)
        return IoResult::failure(errno);
    if (m_path.isEmpty()) {
        const int error = WriteAll(out.get(), m_bytes.constData() + m_offset, static_cast<size_t>(m_length));
        return error == 0 ? IoResult::success() : IoResult::failure(error);
    }
    ArchivePart part;
    if (IoResult opened = part.open(m_path, m_offset); !opened)
        return opened;
    std::unique_ptr<char[]> buffer(new char[1 << 20]);
    for (int64_t done = 0; done < m_length;) {
        // The part runs on to the end of the file, so the minimum is what stops the copy at the
        // range's end. A read may return less than asked: `done` advances by the count received
        // and the next read continues from there.
        const PartRead read = part.readAt(done, buffer.get(), std::min<int64_t>(1 << 20, m_length - done));
        if (!read.ok())
            return read.result;
        // Without this a read of nothing would leave `done` unchanged and the loop would not end.
        if (read.count == 0)
            return IoResult::failure(EIO);  // the file shrank under us
        if (const int error = WriteAll(out.get(), buffer.get(), static_cast<size_t>(read.count)))
            return IoResult::failure(error);
        done += read.count;
    }
    return IoResult::success();
}

} // namespace torvane
