#pragma once
// Opens the folder the movies are copied into without following a symbolic
// link the tool did not take from the user. The folder a user names may be a
// link, and is used as given; a folder the tool names itself (the one beside
// a source, or one per source under the folder given) is entered only when
// it is a real folder, so a link planted under that name before the run
// never sends the movies elsewhere.

#include "common/UniqueFd.h"

#include <QString>

namespace torvane {

struct OpenedFolder {
    UniqueFd fd;    // an O_PATH descriptor for the *at calls; invalid on failure
    int error = 0;  // errno of the failure; ELOOP for a level that is a link
};

// Opens `path`, whose last `ownLevels` levels must each be a real folder,
// never a symbolic link; the levels before them are followed as usual.
OpenedFolder OpenDestinationFolder(const QString &path, int ownLevels);

// Opens the folder `name` in `parent`, made first when missing; like an own
// level it must be a real folder, never a symbolic link.
OpenedFolder MakeOwnLevel(int parent, const QString &name);

} // namespace torvane
