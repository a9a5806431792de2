#pragma once
// Making sure a destination folder exists, creating it with every missing
// parent level.

#include "common/IoResult.h"

#include <QString>

namespace torvane {

// errno set when a path breaks the syntax rules: its system text, "Invalid
// argument", is the nearest to "the name is invalid".
inline constexpr int kInvalidPathError = 22;  // EINVAL

// True when `path` names an existing folder (following symlinks).
bool PathIsDirectory(const QString &path);

// Creates every missing level of `path` (see DirectoryTreeLevels), shallowest
// first. Succeeds when every level exists afterwards; otherwise fails with
// the reason (kInvalidPathError for a path that breaks the syntax rules).
// Levels made before a failure stay.
IoResult MakeDirectoryTree(const QString &path);

// MakeDirectoryTree with the reason of a failure left in errno.
bool CreateDirectoryTree(const QString &path);

// True when the folder exists afterwards. A missing folder is offered for
// creation first (question 104); a failed creation is reported (105).
bool EnsureDirectory(const QString &path);

} // namespace torvane
