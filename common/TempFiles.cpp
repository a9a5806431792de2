#include "common/TempFiles.h"

#include "common/PathBytes.h"

#include <QFile>
#include <QHash>
#include <QMutex>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace torvane {

namespace {

bool PathTaken(const QString &path)
{
    struct stat st;
    // lstat: a dangling symlink takes its name as much as a file does.
    return ::lstat(PathToBytes(path).constData(), &st) == 0;
}

bool IsUsableFolder(const QString &path)
{
    struct stat st;
    const QByteArray bytes = PathToBytes(path);
    return path.startsWith(QLatin1Char('/')) && ::stat(bytes.constData(), &st) == 0
           && S_ISDIR(st.st_mode) && ::access(bytes.constData(), W_OK | X_OK) == 0;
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

// The run's folder. `g_folderBytes` is what a signal handler reads: set
// once the folder exists, cleared before it goes. It points into static
// slots, never into the heap, because a handler may be reading it while the
// folder changes; slots are reused only after several newer folders.
struct RunFolder {
    QMutex mutex;
    QString base;  // the TempFolder() it was made in
    QString path;  // with a trailing separator; empty until made
    // Where each name search (prefix, extension) ended last time.
    QHash<QString, int> nextNumber;
};

RunFolder &Run()
{
    static RunFolder run;
    return run;
}

std::atomic<const char *> g_folderBytes{nullptr};
constexpr int kFolderSlots = 4;
char g_folderSlots[kFolderSlots][PATH_MAX];
int g_nextFolderSlot = 0;  // guarded by RunFolder::mutex

// How deep below the run's folder removal goes: far past any installer's
// tree, and a bound on the stack a signal handler uses.
constexpr int kMaxRemovalDepth = 64;

// Removes everything below the open folder `dirFd` without allocating:
// getdents64, openat and unlinkat are plain system calls, safe in a handler.
// Subfolders are opened without following links, so a symlink planted in
// the tree is removed, never what it points to.
void RemoveEntries(int dirFd, int depth)
{
    alignas(8) char buffer[1024];
    // Entries removed while reading may shift the listing, so the folder is
    // read again from its start until a pass removes nothing.
    for (bool removed = true; removed;) {
        removed = false;
        ::lseek(dirFd, 0, SEEK_SET);
        for (;;) {
            const long n = ::syscall(SYS_getdents64, dirFd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (long offset = 0; offset < n;) {
                const auto *entry = reinterpret_cast<const struct dirent64 *>(buffer + offset);
                offset += entry->d_reclen;
                const char *name = entry->d_name;
                if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                    continue;
                if (::unlinkat(dirFd, name, 0) == 0) {
                    removed = true;
                    continue;
                }
                if (errno != EISDIR || depth >= kMaxRemovalDepth)
                    continue;
                const int subFd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (subFd >= 0) {
                    RemoveEntries(subFd, depth + 1);
                    ::close(subFd);
                }
                if (::unlinkat(dirFd, name, AT_REMOVEDIR) == 0)
                    removed = true;
            }
        }
    }
}

void RemoveFolderAt(const char *folder)
{
    const int dirFd = ::open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd >= 0) {
        RemoveEntries(dirFd, 0);
        ::close(dirFd);
    }
    ::rmdir(folder);
}

void RemoveAtExit()
{
    RemoveRunTempFolder();
}

// Makes a new private folder in `base`; the caller holds the mutex.
// Returns 0 or the errno value of the failure.
int MakeRunFolder(RunFolder &run, const QString &base)
{
    QByteArray templ = PathToBytes(base) + "torvane-XXXXXX";
    if (templ.size() >= PATH_MAX)
        return ENAMETOOLONG;
    if (!::mkdtemp(templ.data()))  // mode 0700
        return errno ? errno : EIO;
    run.base = base;
    run.path = PathFromBytes(templ) + QLatin1Char('/');
    run.nextNumber.clear();
    char *slot = g_folderSlots[g_nextFolderSlot];
    g_nextFolderSlot = (g_nextFolderSlot + 1) % kFolderSlots;
    std::memcpy(slot, templ.constData(), static_cast<size_t>(templ.size()) + 1);
    g_folderBytes.store(slot);
    static const bool registered = std::atexit(RemoveAtExit) == 0;
    (void)registered;
    return 0;
}

// The run folder for the current TempFolder(); the caller holds the mutex.
TempPathResult CurrentRunFolder(RunFolder &run)
{
    const QString base = TempFolder();
    if (!run.path.isEmpty() && run.base == base && IsUsableFolder(run.path))
        return {run.path};
    if (const char *old = g_folderBytes.exchange(nullptr))
        RemoveFolderAt(old);
    run.path.clear();
    if (const int error = MakeRunFolder(run, base))
        return {base, error};
    return {run.path};
}

// The first free number for `prefix` and `extension` in `folder`, going on
// from the last search. A name below the remembered number was ours; when
// the newest of them is gone (the list was cleared, or a failed write
// removed its file) the search steps back to just past the newest still
// there, so numbering restarts as a search from zero would.
int FirstFreeNumber(RunFolder &run, const QString &folder, const QString &prefix,
                    const QString &extension)
{
    int &next = run.nextNumber[prefix + QLatin1Char('/') + extension];
    while (next > 0 && !PathTaken(NumberedName(folder, prefix, next - 1, extension)))
        --next;
    while (next < INT_MAX && PathTaken(NumberedName(folder, prefix, next, extension)))
        ++next;
    return next;
}

} // namespace

QString TempFolder()
{
    QString folder = PathFromBytes(qgetenv("TMPDIR"));
    // A relative TMPDIR would follow the current folder; a missing one
    // would put files who knows where. /tmp is always meant for this.
    if (!IsUsableFolder(folder))
        folder = QStringLiteral("/tmp");
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder + QLatin1Char('/');
}

TempPathResult RunTempFolder()
{
    RunFolder &run = Run();
    const QMutexLocker lock(&run.mutex);
    return CurrentRunFolder(run);
}

void RemoveRunTempFolder()
{
    if (const char *folder = g_folderBytes.exchange(nullptr))
        RemoveFolderAt(folder);
}

QString MakeFreeTempFileName(const QString &prefix, const QString &extension)
{
    RunFolder &run = Run();
    const QMutexLocker lock(&run.mutex);
    const TempPathResult folder = CurrentRunFolder(run);
    const QString pre = PrefixOrDefault(prefix);
    const QString ext = ExtensionOrDefault(extension);
    if (!folder)
        return NumberedName(TempFolder(), pre, 0, ext);
    return NumberedName(folder.path, pre, FirstFreeNumber(run, folder.path, pre, ext), ext);
}

CreatedTempFile CreateFreeTempFile(const QString &prefix, const QString &extension, QFile &file)
{
    RunFolder &run = Run();
    const QMutexLocker lock(&run.mutex);
    const QString pre = PrefixOrDefault(prefix);
    const QString ext = ExtensionOrDefault(extension);
    CreatedTempFile result;
    // A folder removed under us (by a cleaner of old temporary files) is
    // made again once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const TempPathResult folder = CurrentRunFolder(run);
        if (!folder)
            return folder;
        for (int n = FirstFreeNumber(run, folder.path, pre, ext); n < INT_MAX; ++n) {
            result.path = NumberedName(folder.path, pre, n, ext);
            // O_EXCL with O_NOFOLLOW: a name taken after the probe, symlink
            // or not, is left alone and the next number tried.
            const QByteArray encoded = PathToBytes(result.path);
            const int fd = ::open(encoded.constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue;
                result.error = errno;
                break;
            }
            if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
                ::close(fd);
                ::unlink(encoded.constData());
                return {result.path, EIO};
            }
            run.nextNumber[pre + QLatin1Char('/') + ext] = n + 1;
            result.error = 0;
            return result;
        }
        if (result.error != ENOENT)
            break;
        run.path.clear();
    }
    if (result.error == 0)
        result.error = EEXIST;  // every number taken
    return result;
}

} // namespace torvane
