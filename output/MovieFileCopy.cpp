#include "output/MovieFileCopy.h"

#include "common/PathBytes.h"
#include "common/StopRequest.h"
#include "common/UniqueFd.h"
#include "common/WriteAll.h"

#include <QByteArray>
#include <QFile>

#include <array>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace torvane {

namespace {

int SystemCreate(int folder, const char *name, int flags, mode_t mode)
{
    return ::openat(folder, name, flags, mode);
}

ssize_t SystemWrite(int fd, const void *data, size_t size)
{
    return ::write(fd, data, size);
}

FileCopyCalls g_calls{SystemCreate, SystemWrite};

int CopyContents(int from, int to)
{
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        // A stop leaves no half file: the caller removes the target.
        if (StopRequested())
            return ECANCELED;
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            return 0;
        if (const int error = WriteAll(to, buffer.data(), static_cast<size_t>(got), g_calls.write))
            return error;
    }
}

} // namespace

FileCopyCalls SystemFileCopyCalls()
{
    return {SystemCreate, SystemWrite};
}

FileCopyCalls SetFileCopyCalls(const FileCopyCalls &calls)
{
    const FileCopyCalls previous = g_calls;
    g_calls = calls;
    return previous;
}

int CopyFileExclusive(const QString &source, int folder, const QString &name)
{
    const QByteArray sourceName = PathToBytes(source);
    const QByteArray targetName = PathToBytes(name);

    // The source is opened first so that a vanished temporary file never
    // leaves an empty target behind.
    UniqueFd from(::open(sourceName.constData(), O_RDONLY | O_CLOEXEC));
    if (!from.valid())
        return errno;

    // O_EXCL refuses any existing name, a symlink included (dangling or not),
    // so nothing that was there before is ever written through or replaced.
    UniqueFd to(g_calls.createTarget(
        folder, targetName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!to.valid())
        return errno;

    int error = CopyContents(from.get(), to.get());
    if (const int closeError = to.close(); error == 0)
        error = closeError;
    if (error != 0)
        ::unlinkat(folder, targetName.constData(), 0);  // the file is ours: we created it above
    return error;
}

} // namespace torvane
