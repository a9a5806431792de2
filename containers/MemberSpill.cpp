/*
 * Collects one member's bytes, first in m_bytes and, once the total passes m_maxInMemory, in a
 * temporary file. take() decides this for each piece and calls spill() once to move over what was
 * gathered. The first error stays in m_error and refuses further pieces until restart().
 */
#include "containers/MemberSpill.h"

#include "common/TempFiles.h"
#include "common/WriteAll.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace torvane {

namespace {

// Comparing the piece with itself shifted by one byte shows that all bytes equal the first, which
// is zero.
bool AllZeros(ByteView piece)
{
    const uint8_t *const data = piece.data();
    return piece.size() > 0 && data[0] == 0
           && std::memcmp(data, data + 1, static_cast<size_t>(piece.size() - 1)) == 0;
}

} // namespace

MemberSpill::~MemberSpill()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Tested apart from the descriptor: when dup() fails, spill() leaves a path but no descriptor.
    if (!m_path.isEmpty())
        QFile::remove(m_path);
}

bool MemberSpill::spill()
{
    QFile file;
    const CreatedTempFile created = CreateFreeTempFile(QStringLiteral("member"), QStringLiteral("bin"), file);
    if (!created) {
        m_error = QString::fromLocal8Bit(std::strerror(created.error));
        return false;
    }
    m_path = created.path;
    // `file` closes its own handle on return, so a duplicate is kept for the later writes.
    m_fd = ::dup(file.handle());
    if (m_fd < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (const int error = WriteAll(m_fd, m_bytes.constData(), static_cast<size_t>(m_bytes.size())); error != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(error));
        return false;
    }
    m_bytes = QByteArray();
    return true;
}

bool MemberSpill::take(ByteView piece)
{
    if (!m_error.isEmpty())
        return false;
    // Counted before the spill, so m_length already includes this piece while m_bytes does not.
    m_length += piece.size();
    if (m_fd < 0) {
        if (m_length <= m_maxInMemory) {
            m_bytes.append(reinterpret_cast<const char *>(piece.data()), static_cast<qsizetype>(piece.size()));
            return true;
        }
        if (!spill())
            return false;
    }
    // Zeros are left a hole: a sparse member stays as small on disk.
    if (AllZeros(piece)) {
        // ftruncate() lengthens the file but leaves the write position, so lseek() must follow or
        // the next piece would land inside the hole. With 8388608 bytes written and 65536 zeros
        // taken, both go to 8454144.
        if (::ftruncate(m_fd, m_length) != 0 || ::lseek(m_fd, m_length, SEEK_SET) != m_length) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        return true;
    }
    if (const int error = WriteAll(m_fd, piece.data(), static_cast<size_t>(piece.size())); error != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(error));
        return false;
    }
    return true;
}

bool MemberSpill::restart()
{
    m_bytes = QByteArray();
    m_length = 0;
    m_error.clear();
    if (m_fd >= 0 && (::ftruncate(m_fd, 0) != 0 || ::lseek(m_fd, 0, SEEK_SET) != 0)) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Spilled once, it goes on to the file from the first byte.
    return true;
}

} // namespace torvane
