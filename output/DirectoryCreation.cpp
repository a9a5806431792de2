/*
 * Creates a folder path level by level once its syntax has been checked. MakeDirectoryTree does
 * the work and returns the reason of a failure; CreateDirectoryTree passes that on through errno,
 * and EnsureDirectory puts a question before it and an error box after.
 */
#include "output/DirectoryCreation.h"

#include "common/PathBytes.h"
#include "common/UserDialogs.h"
#include "i18n/StringTable.h"
#include "output/DirectoryPath.h"
#include "output/MessageBoxes.h"

#include <QFile>

#include <cerrno>

#include <sys/stat.h>

// The header spells the value out as 22; the build stops where the platform's EINVAL differs.
static_assert(torvane::kInvalidPathError == EINVAL);

namespace torvane {

bool PathIsDirectory(const QString &path)
{
    struct stat info {};
    return !path.isEmpty() && ::stat(PathToBytes(path).constData(), &info) == 0 &&
           S_ISDIR(info.st_mode);
}

IoResult MakeDirectoryTree(const QString &path)
{
    if (!IsValidDirectoryPath(path))
        return IoResult::failure(kInvalidPathError);
    for (const QString &level : DirectoryTreeLevels(path, kNativePathStyle)) {
        // For "/a/b" this tests "/a", then "/a/b", so each mkdir finds its parent in place.
        if (PathIsDirectory(level))
            continue;
        if (::mkdir(PathToBytes(level).constData(), 0777) != 0) {
            const int error = errno;
            // Someone else may have made the folder since we looked.
            if (error == EEXIST && PathIsDirectory(level))
                continue;
            return IoResult::failure(error);
        }
    }
    return IoResult::success();
}

bool CreateDirectoryTree(const QString &path)
{
    const IoResult made = MakeDirectoryTree(path);
    // Set last, so no later call here can overwrite the reason.
    if (!made)
        errno = made.error;
    return made.ok();
}

bool EnsureDirectory(const QString &path)
{
    if (PathIsDirectory(path))
        return true;
    // Only a Yes creates: a box closed any other way leaves the disk as it is.
    if (StringMessageBox(MB_YESNO | MB_ICONQUESTION, IDS_ASK_CREATE_DIR, path) != IDYES)
        return false;
    const IoResult made = MakeDirectoryTree(path);
    if (made)
        return true;
    ErrorMessageBox(IDS_CREATE_DIR_FAILED, made.error);
    return false;
}

} // namespace torvane
