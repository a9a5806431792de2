#pragma once
// The files a movie needs to play: what its code and the text files it
// loads refer to, found beside it (the other members of its container, or
// its folder on disk), and what those files need in turn.

#include "discovery/MemberCatalogue.h"
#include "movies/MovieRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace torvane {

// How far the files a movie needs are followed: files needed by files
// needed by the movie, and files listed for one movie.
inline constexpr int kDeepestNeed = 8;
inline constexpr int kMostNeededFiles = 2000;

struct NeededFile {
    QString ref;      // as written
    QString asked;    // the path relative to the movie's folder that the player asks for
    bool remote = false;
    bool found = false;
    QStringList inside;  // the members that lead to it, when it is a container member
    QString path;        // its absolute path, when it lies on disk
};

struct MovieNeeds {
    QList<NeededFile> files;
    bool cut = false;  // a bound stopped the search
    int local() const;
    int missing() const;
};

// Where a movie's relative URLs lead from: its container and the folder in
// it, or its folder on disk.
struct MovieFolder {
    bool onDisk = true;
    QString diskFolder;       // absolute
    QStringList container;    // the chain to the container holding the movie
    QString folderInside;     // "/"-separated, empty at the container's root
};

// The folder of movie `movie` of `source`: a member's own folder in its
// container, or the source's folder on disk (a projector, a movie file).
MovieFolder FolderOfMovie(const QString &source, const embed_headinf &movie);

// The file that `asked` leads to from `folder`, or nothing.
struct FoundFile {
    QStringList inside;
    QString path;
};
std::optional<FoundFile> FindNeededFile(const MovieFolder &folder, const MemberCatalogue &members,
                                        const QString &asked);

// Resolves what movie `index` of `movies` (all found in `source`, the
// catalogue holding the members its walk visited) needs, transitively:
// every file is looked for from the movie's own folder, as the player
// resolves every relative URL against the movie it started with.
MovieNeeds ResolveMovieNeeds(const QString &source, const MovieList &movies, qsizetype index,
                             const MemberCatalogue &members);

} // namespace torvane
