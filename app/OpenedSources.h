#pragma once
// The movies of one opening, from a single source or from every file of a
// folder, with the source each movie came from.

#include "discovery/ImportRoute.h"
#include "discovery/MemberCatalogue.h"
#include "discovery/SourceReport.h"
#include "movies/MovieRecord.h"

#include <QList>
#include <QString>

namespace torvane {

// The movies one file gave, a run of the opening's list.
struct SourcePart {
    QString path;         // the file
    QString shownPath;    // in a folder: its path inside the folder; else empty
    QString baseName;     // names the part's entries; unique among the parts
    qsizetype first = 0;  // its first movie's index in OpenedSources::movies
    qsizetype count = 0;
    MemberCatalogue members;  // the container members its walk visited
};

struct OpenedSources {
    MovieList movies;
    QList<SourcePart> parts;
    SourceReport report;
};

// One route on the file `path`.
void DiscoverBy(DiscoveryRoute route, const QString &path, OpenedSources &opened);
// The Import route on the file `path`: RAR-packed first, then the plain scan.
void DiscoverForImport(const QString &path, OpenedSources &opened);
// Every file in `folder` and its subfolders (WalkSources) through the
// Import route, as the command line opens a folder. What the walk cannot
// read is a file error of the report. Stops between files when asked to.
void DiscoverFolder(const QString &folder, OpenedSources &opened);

// The part holding the movie `index` of the whole list, or null.
const SourcePart *PartOf(const QList<SourcePart> &parts, qsizetype index);

// The list entry of the part's movie `index` (of the whole list).
QString PartEntryName(const SourcePart &part, qsizetype index);
// What holds `movie` of `part`, as the entry's tooltip shows it below the
// entry: the file inside the folder, then the members and the movies around it.
QString PartEntryDetail(const SourcePart &part, const embed_headinf &movie);

// Tells why the file `path` named from outside cannot be opened (missing,
// unreadable, not a regular file, empty) as a file error; false when it can
// be opened, or is a folder.
bool TellWhyUnopenable(const QString &path);

} // namespace torvane
