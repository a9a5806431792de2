#include "movies/MovieTempFile.h"

#include "common/UserDialogs.h"
#include "common/PathBytes.h"
#include "common/TempFiles.h"
#include "movies/ZlibStreams.h"

#include <QFile>

#include <algorithm>
#include <cerrno>

#include <unistd.h>

namespace torvane {

namespace {

constexpr size_t kFileHeaderLength = 8;

// Writes everything or sets errno; a full disk shows as ENOSPC.
bool WriteAll(int fd, const uint8_t *data, size_t length)
{
    while (length > 0) {
        const ssize_t n = ::write(fd, data, std::min(length, size_t{1} << 30));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

bool WriteMovieBytes(int fd, const embed_headinf &record)
{
    if (!WriteAll(fd, record.signature, kFileHeaderLength))
        return false;
    if (record.info.compressed) {
        return DeflateStream(record.body, static_cast<size_t>(record.body_length),
                             [fd](const uint8_t *p, size_t n) { return WriteAll(fd, p, n); });
    }
    return WriteAll(fd, record.body, static_cast<size_t>(record.info.file_length) - kFileHeaderLength);
}

} // namespace

bool WriteMovieTempFile(embed_headinf &record)
{
    if (!record.signature || !record.body || record.info.file_length < int32_t{kFileHeaderLength}
        || record.body_length < 0)
        return false;
    if (!record.info.compressed && record.body_length < record.info.file_length - int32_t{kFileHeaderLength})
        return false;

    QFile file;
    const CreatedTempFile created = CreateFreeTempFile(QStringLiteral("~tmp"), QStringLiteral("swf"), file);
    if (!created) {
        ReportFileError(created.path, created.error);
        return false;
    }
    const QString &name = created.path;
    errno = 0;
    if (!WriteMovieBytes(static_cast<int>(file.handle()), record)) {
        // A deflate failure without a system error can only be memory.
        const int error = errno ? errno : ENOMEM;
        file.close();
        ::unlink(PathToBytes(name).constData());
        ReportFileError(name, error);
        return false;
    }
    file.close();
    record.temp_path = name;
    return true;
}

} // namespace torvane
