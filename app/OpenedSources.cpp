/*
 * Runs discovery over one file or a folder's files and appends the movies to one shared list,
 * recording each file's run in it as a part. A part is a first index and a count, so files must be
 * taken one after another, with nothing else changing the list meanwhile. The lookups then turn an
 * index of the whole list back into its part, and into names and holders counted from that part's
 * first movie.
 */
#include "app/OpenedSources.h"

#include "common/RegularFile.h"
#include "common/StopRequest.h"
#include "common/UserDialogs.h"
#include "discovery/MovieFactsSink.h"
#include "discovery/SourceWalk.h"
#include "i18n/StringTable.h"
#include "output/MovieProvenance.h"
#include "output/SourceNaming.h"

#include <QFileInfo>
#include <QSet>

namespace torvane {

namespace {

// Two files of a folder with one base name would give entries, and so
// extracted files, of the same name: the later one gets a number.
QString UniqueBaseName(const OpenedSources &opened, const QString &path)
{
    QSet<QString> taken;
    for (const SourcePart &part : opened.parts)
        taken.insert(part.baseName);
    const QString base = SourceBaseName(path);
    QString name = base;
    // Numbering starts at 2 and skips names in use: with "a" and "a (2)" taken, another "a"
    // becomes "a (3)".
    for (int n = 2; taken.contains(name); ++n)
        name = QStringLiteral("%1 (%2)").arg(base).arg(n);
    return name;
}

// The movies of a route that is given up go, with their temporary files.
void DropMoviesFrom(MovieList &movies, qsizetype first)
{
    // Copied out before the list shrinks, because ClearMovieList takes a whole list and the movies
    // before `first` must stay.
    MovieList dropped(movies.begin() + first, movies.end());
    movies.resize(first);
    ClearMovieList(&dropped);
}

template <typename Discover>
void AddPart(OpenedSources &opened, const QString &path, const QString &shownPath, Discover discover)
{
    // `first` is the list's length before discovery and the count is its growth: 5 movies before
    // and 8 after give first 5, count 3. A file without movies still gets a part, with count 0.
    SourcePart part{path, shownPath, UniqueBaseName(opened, path), opened.movies.size(), 0, {}};
    TempFileMovieSink files(opened.movies, opened.report);
    MovieFactsSink sink(files, part.members);
    discover(sink);
    part.count = opened.movies.size() - part.first;
    opened.parts.append(part);
}

void AddForImport(OpenedSources &opened, const QString &path, const QString &shownPath)
{
    const qsizetype first = opened.movies.size();
    AddPart(opened, path, shownPath, [&](MovieSink &sink) {
        // Cutting back to `first` keeps the part's count, taken once discovery returns, to the
        // movies of the route that stays.
        DiscoverMoviesForImport(path, sink, opened.report,
                                [&](DiscoveryRoute) { DropMoviesFrom(opened.movies, first); });
    });
}

} // namespace

const SourcePart *PartOf(const QList<SourcePart> &parts, qsizetype index)
{
    for (const SourcePart &part : parts) {
        // The end is exclusive: first 5 and count 3 match indices 5 to 7, and an empty part
        // matches none.
        if (index >= part.first && index < part.first + part.count)
            return &part;
    }
    return nullptr;
}

void DiscoverBy(DiscoveryRoute route, const QString &path, OpenedSources &opened)
{
    AddPart(opened, path, QString(), [&](MovieSink &sink) { DiscoverMoviesBy(route, path, sink, opened.report); });
}

void DiscoverForImport(const QString &path, OpenedSources &opened)
{
    AddForImport(opened, path, QString());
}

void DiscoverFolder(const QString &folder, OpenedSources &opened)
{
    const Walk walk = WalkSources({folder});
    for (const WalkProblem &problem : walk.problems)
        opened.report.sourceUnread(problem.path, problem.error);
    // Length of the folder with its slash: "/a/b" gives 5, so "/a/b/c/d.exe" is shown as
    // "c/d.exe". A folder that already ends in a slash, such as "/", needs no extra one.
    const qsizetype prefix = folder.endsWith(u'/') ? folder.size() : folder.size() + 1;
    for (const WalkedSource &source : walk.sources) {
        // Parts finished before the stop remain in `opened`, so a caller that gives up must clear
        // its movies.
        if (StopRequested())
            return;
        AddForImport(opened, source.path, source.path.mid(prefix));
    }
}

QString PartEntryName(const SourcePart &part, qsizetype index)
{
    return MovieEntryName(part.baseName, int(index - part.first));
}

QString PartEntryDetail(const SourcePart &part, const embed_headinf &movie)
{
    // The movies around this one are named by their entries, which count
    // from the part's first movie.
    embed_headinf inPart;
    inPart.members = movie.members;
    // In a part starting at 5, the outer movie 6 becomes 1, the same number PartEntryName gives
    // it.
    for (const qsizetype outer : movie.inside)
        inPart.inside.append(outer - part.first);
    QStringList holders = MovieHolders(part.baseName, inPart);
    if (!part.shownPath.isEmpty())
        holders.prepend(part.shownPath);
    return holders.join(QStringLiteral(" › "));
}

bool TellWhyUnopenable(const QString &path)
{
    // Comes first because a folder is a valid source but not a regular file.
    if (QFileInfo(path).isDir())
        return false;
    const RegularFile file = OpenRegularFile(path);
    if (file.error != 0) {
        Dialogs().reportFileError(path, FileErrorText(file.error));
        return true;
    }
    // An empty file opens without an error, so it needs its own check and text.
    if (file.size == 0) {
        QString empty;
        LoadStringResource(IDS_EMPTY_FILE, empty);
        Dialogs().reportFileError(path, empty);
        return true;
    }
    return false;
}

} // namespace torvane
