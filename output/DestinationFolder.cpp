/*
 * Reaches a destination folder by descriptor rather than by path. OpenDestinationFolder opens the
 * user's part with links followed, then walks the own levels, each opened relative to the
 * descriptor before it. MakeOwnLevel adds a level below an open folder through the same check. A
 * failure comes back as an errno beside an invalid descriptor.
 */
#include "output/DestinationFolder.h"

#include "common/PathBytes.h"

#include <QStringList>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

namespace torvane {

namespace {

OpenedFolder Failed(int error)
{
    return {UniqueFd(), error};
}

// The level `name` under `parent`, entered only when it is a folder itself:
// O_PATH with O_NOFOLLOW would hand back the link, so the kind is checked.
OpenedFolder OpenOwnLevel(int parent, const QString &name)
{
    UniqueFd level(::openat(parent, PathToBytes(name).constData(),
                            O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!level.valid()) {
        // Saved before the second look can overwrite errno. O_DIRECTORY makes a link fail as
        // ENOTDIR, so fstatat is needed to report ELOOP.
        const int error = errno;
        struct stat st {};
        const bool link = ::fstatat(parent, PathToBytes(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
                          && S_ISLNK(st.st_mode);
        return Failed(link ? ELOOP : error);
    }
    struct stat st {};
    if (::fstat(level.get(), &st) != 0)
        return Failed(errno);
    if (!S_ISDIR(st.st_mode))
        return Failed(S_ISLNK(st.st_mode) ? ELOOP : ENOTDIR);
    return {std::move(level), 0};
}

} // namespace

OpenedFolder OpenDestinationFolder(const QString &path, int ownLevels)
{
    QString given = path;
    QStringList own;
    // Moves names off the end: "/out/movies" with two own levels becomes "/" and {"out",
    // "movies"}.
    for (int i = 0; i < ownLevels; ++i) {
        const qsizetype slash = given.lastIndexOf(u'/');
        if (slash < 0 || slash + 1 == given.size())
            break;
        own.prepend(given.mid(slash + 1));
        given = slash == 0 ? QStringLiteral("/") : given.left(slash);
    }
    UniqueFd folder(::open(PathToBytes(given).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        return Failed(errno);
    for (const QString &name : std::as_const(own)) {
        OpenedFolder level = OpenOwnLevel(folder.get(), name);
        if (!level.fd.valid())
            return level;
        folder = std::move(level.fd);
    }
    return {std::move(folder), 0};
}

OpenedFolder MakeOwnLevel(int parent, const QString &name)
{
    // EEXIST is no failure yet: OpenOwnLevel decides whether what has the name is a real folder.
    if (::mkdirat(parent, PathToBytes(name).constData(), 0777) != 0 && errno != EEXIST)
        return Failed(errno);
    return OpenOwnLevel(parent, name);
}

} // namespace torvane
