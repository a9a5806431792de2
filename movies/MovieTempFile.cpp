/*
 * Copies a found movie from memory into a fresh temporary file. The record learns the path only
 * after both the write and the close succeed; after a failed write the file is unlinked and
 * temp_path stays as it was.
 */
#include "movies/MovieTempFile.h"

#include "common/PathBytes.h"
#include "common/TempFiles.h"
#include "common/UniqueFd.h"
#include "common/WriteAll.h"
#include "movies/MovieRecord.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace torvane {

MovieTempFileWrite WriteMovieTempFile(embed_headinf &record)
{
    if (!record.signature || record.extent < kFileHeaderLength)
        return {};

    QFile file;
    const CreatedTempFile created = CreateFreeTempFile(QStringLiteral("~tmp"), QStringLiteral("swf"), file);
    if (!created)
        return {false, created.path, created.error};
    const QString &name = created.path;
    // A descriptor of our own, so that the close, where a deferred write
    // error shows, is checked too.
    UniqueFd out(::fcntl(static_cast<int>(file.handle()), F_DUPFD_CLOEXEC, 0));
    // The duplicate descriptor stays open after this, as closing one descriptor leaves its copies
    // usable.
    file.close();
    int error = out ? WriteAll(out.get(), record.signature, static_cast<size_t>(record.extent)) : errno;
    // A close error counts only after a clean write, so the first failure is the one reported.
    if (const int closed = out.close(); error == 0)
        error = closed;
    if (error != 0) {
        ::unlink(PathToBytes(name).constData());
        return {false, name, error};
    }
    record.temp_path = name;
    return {true, name, 0};
}

} // namespace torvane
