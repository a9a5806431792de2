#include "common/RegularFile.h"

#include "common/PathBytes.h"
#include "common/UserDialogs.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

namespace torvane {

RegularFile OpenRegularFile(const QString &path)
{
    RegularFile file;
    // O_NONBLOCK: opening a pipe that nobody writes returns at once instead
    // of waiting for a writer; only what fstat then shows decides.
    file.fd.reset(::open(PathToBytes(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.fd) {
        file.error = errno;
        // A socket cannot be opened at all (ENXIO); say what it is instead.
        struct stat st;
        if (file.error == ENXIO && ::stat(PathToBytes(path).constData(), &st) == 0 && !S_ISREG(st.st_mode))
            file.error = kNotRegularFile;
        return file;
    }
    struct stat st;
    if (::fstat(file.fd.get(), &st) != 0) {
        file.error = errno;
    } else if (S_ISDIR(st.st_mode)) {
        file.error = EISDIR;
    } else if (!S_ISREG(st.st_mode)) {
        file.error = kNotRegularFile;
    } else if (::fcntl(file.fd.get(), F_SETFL, 0) != 0) {
        // The only status flag it was opened with is O_NONBLOCK: clearing
        // all of them needs no look at them first.
        file.error = errno;
    } else {
        file.size = st.st_size;
        return file;
    }
    file.fd.reset();
    return file;
}

QString FileErrorText(int error)
{
    if (error == kNotRegularFile)
        return QStringLiteral("not a regular file");
    return SystemErrorText(error);
}

} // namespace torvane
