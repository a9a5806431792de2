/*
 * Expands the given paths into a flat list of readable sources, with the failures kept beside
 * them. WalkSources sorts each path into folder or file, and WalkFolder descends depth first,
 * adding to the one Walk passed down by reference. A failure is recorded with its errno and the
 * walk goes on with the next entry.
 */
#include "discovery/SourceWalk.h"

#include "common/PathBytes.h"
#include "containers/BlockFileCacheContainer.h"
#include "containers/DocumentBackends.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace torvane {

namespace {

// unique_ptr calls its deleter only for a non-null pointer, so a failed opendir() closes nothing.
struct CloseDir {
    void operator()(DIR *dir) const { ::closedir(dir); }
};

QString Joined(const QString &folder, const QString &name)
{
    // Avoids a doubled slash: "/" and "a" give "/a", "x" and "a" give "x/a".
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

void WalkFolder(const QString &folder, Walk &walk)
{
    const std::unique_ptr<DIR, CloseDir> dir(::opendir(PathToBytes(folder).constData()));
    if (!dir) {
        walk.problems.append({folder, errno});
        return;
    }
    // All names are gathered before any is visited, since an index may exclude entries that sort
    // ahead of it.
    std::vector<QByteArray> names;
    // readdir() returns null both at the end and on failure; only errno tells them apart. Names
    // read before a failure are still walked.
    errno = 0;
    while (const dirent *entry = ::readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    if (errno != 0)
        walk.problems.append({folder, errno});
    // Sorted by bytes, so "B" comes before "a".
    std::sort(names.begin(), names.end());
    // Internet Explorer's cache index reads its cache folders itself, and
    // Chromium's its block and external files, with the address of each
    // body: they are not walked as well.
    QStringList readByIndex;
    for (const QByteArray &name : names) {
        if (name.compare("index.dat", Qt::CaseInsensitive) == 0)
            readByIndex += InternetExplorerCacheFoldersOf(Joined(folder, PathFromBytes(name)));
        if (name == "index")
            readByIndex += ChromiumBlockFileCacheFiles(Joined(folder, PathFromBytes(name)));
    }
    for (const QByteArray &name : names) {
        const QString path = Joined(folder, PathFromBytes(name));
        struct stat st;
        // lstat: a symbolic link is never followed, in or out of the tree.
        if (::fstatat(::dirfd(dir.get()), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            walk.problems.append({path, errno});
        } else if (S_ISDIR(st.st_mode)) {
            // The match is on the bare entry name, so it excludes entries of this folder only, not
            // namesakes deeper down.
            if (!readByIndex.contains(PathFromBytes(name)))
                WalkFolder(path, walk);
        } else if (S_ISREG(st.st_mode) && !readByIndex.contains(PathFromBytes(name))) {
            if (::faccessat(::dirfd(dir.get()), name.constData(), R_OK, AT_EACCESS) != 0)
                walk.problems.append({path, errno});
            else
                walk.sources.append({path, st.st_size});
        }
    }
}

} // namespace

Walk WalkSources(const QStringList &paths)
{
    Walk walk;
    for (const QString &path : paths) {
        struct stat st;
        // stat() follows a symbolic link, so a link named by the user is resolved, unlike one met
        // inside a folder.
        if (::stat(PathToBytes(path).constData(), &st) != 0) {
            walk.problems.append({path, errno});
        } else if (S_ISDIR(st.st_mode)) {
            walk.folderGiven = true;
            WalkFolder(path, walk);
        } else if (::access(PathToBytes(path).constData(), R_OK) != 0) {
            walk.problems.append({path, errno});
        } else {
            walk.sources.append({path, st.st_size});
        }
    }
    return walk;
}

} // namespace torvane
