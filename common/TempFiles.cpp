#include "common/TempFiles.h"

#include "common/ProgramFolder.h"

#include <QFile>

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace torvane {

namespace {

bool PathTaken(const QString &path)
{
    struct stat st;
    // lstat: a dangling symlink takes its name as much as a file does.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool IsFolder(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

QString NumberedName(const QString &folder, const QString &prefix, int number,
                     const QString &extension)
{
    return folder + prefix + QString::number(number) + QLatin1Char('.') + extension;
}

QString PrefixOrDefault(const QString &prefix)
{
    return prefix.isEmpty() ? QStringLiteral("~") : prefix;
}

QString ExtensionOrDefault(const QString &extension)
{
    return extension.isEmpty() ? QStringLiteral("tmp") : extension;
}

} // namespace

QString TempFolder()
{
    QString folder = qEnvironmentVariable("TMPDIR");
    if (folder.isEmpty())
        folder = QStringLiteral("/tmp");
    if (!IsFolder(folder))
        folder = ProgramFolder();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString MakeFreeTempFileName(const QString &prefix, const QString &extension)
{
    const QString folder = TempFolder();
    const QString pre = PrefixOrDefault(prefix);
    const QString ext = ExtensionOrDefault(extension);
    QString name;
    for (int n = 0; n < INT_MAX; ++n) {
        name = NumberedName(folder, pre, n, ext);
        if (!PathTaken(name))
            break;
    }
    return name;
}

QString CreateFreeTempFile(const QString &prefix, const QString &extension, QFile &file,
                           QString *attempted)
{
    const QString folder = TempFolder();
    const QString pre = PrefixOrDefault(prefix);
    const QString ext = ExtensionOrDefault(extension);
    QString name;
    int error = EEXIST;  // what is left when every number is taken
    for (int n = 0; n < INT_MAX; ++n) {
        name = NumberedName(folder, pre, n, ext);
        if (PathTaken(name))
            continue;
        // O_EXCL with O_NOFOLLOW: a name that another process took after the
        // probe, symlink or not, is left alone and the next number tried.
        const QByteArray encoded = QFile::encodeName(name);
        const int fd = ::open(encoded.constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            error = errno;
            break;
        }
        if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            ::unlink(encoded.constData());
            error = EIO;
            break;
        }
        return name;
    }
    if (attempted)
        *attempted = name;
    errno = error;
    return QString();
}

} // namespace torvane
