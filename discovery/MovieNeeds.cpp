/*
 * Works out which files a movie loads, which files those load in turn, and where each of them
 * lies. ResolveMovieNeeds() follows the references breadth first, and FindNeededFile() looks for
 * each on disk or in the movie's container, as FolderOfMovie() decided. Text and movie files that
 * are found add their own references to the queue. Every path is resolved from the first movie's
 * folder, even when a file in another folder names it.
 */
#include "discovery/MovieNeeds.h"

#include "discovery/MovieCandidate.h"
#include "discovery/MovieFactsSink.h"
#include "movies/FileReference.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <deque>

namespace torvane {

namespace {

// The most read of a file on disk to learn what it needs in turn.
constexpr qint64 kMostMovieBytesRead = qint64{256} << 20;
constexpr qint64 kMostTextBytesRead = qint64{8} << 20;

// `asked` from `folder` inside a container; nothing when ".." would
// leave the container.
std::optional<QString> JoinInside(const QString &folder, const QString &asked)
{
    // From "data/ui", "../img/a.swf" gives "data/img/a.swf", while "../../../a.swf" runs out of
    // steps at the third ".." and gives nothing.
    QStringList steps = folder.split(u'/', Qt::SkipEmptyParts);
    for (const QString &step : asked.split(u'/', Qt::SkipEmptyParts)) {
        if (step == u"..") {
            if (steps.isEmpty())
                return std::nullopt;
            steps.removeLast();
        } else if (step != u".") {
            steps.append(step);
        }
    }
    return steps.join(u'/');
}

// The entry of `folder` called `name`: exactly, else in any case (disc
// images and Windows folders spell names in another case than the code).
std::optional<QString> EntryOnDisk(const QString &folder, const QString &name)
{
    const QString exact = folder + u'/' + name;
    if (QFileInfo::exists(exact))
        return exact;
    // Reached only when the exact spelling is absent; of several entries differing in case alone,
    // the first listed is taken.
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder + u'/' + entry;
    }
    return std::nullopt;
}

std::optional<QString> FindOnDisk(const QString &folder, const QString &asked)
{
    // Goes down one step at a time because each folder on the way may be spelled in another case
    // than the code's.
    QString at = folder;
    for (const QString &step : asked.split(u'/', Qt::SkipEmptyParts)) {
        if (step == u"..") {
            at = QFileInfo(at).absolutePath();
            continue;
        }
        const std::optional<QString> entry = EntryOnDisk(at, step);
        if (!entry)
            return std::nullopt;
        at = *entry;
    }
    // A folder at the end does not count as found. cleanPath drops any "." steps the walk carried
    // along.
    return QFileInfo(at).isFile() ? std::optional<QString>(QDir::cleanPath(at)) : std::nullopt;
}

// A file that cannot be opened gives the same empty result as an empty one.
QByteArray ReadStart(const QString &path, qint64 most)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(most) : QByteArray();
}

// The references of the movie a file on disk holds at its start.
QStringList MovieFileReferences(const QString &path)
{
    // A plain movie longer than the limit is cut off here, so the candidate check refuses it and
    // it gives no references.
    const QByteArray bytes = ReadStart(path, kMostMovieBytesRead);
    // A movie file's header alone takes eight bytes.
    if (bytes.size() < 8)
        return {};
    MovieList found;
    HeaderFactsMovieSink facts(found);
    MemberCatalogue none;
    // By default this sink reads references and skips digests. The catalogue is there only because
    // the sink needs one; nothing is looked up in it.
    MovieFactsSink sink(facts, none);
    SourceReport report;
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
    AcceptMovieCandidate(data, data + bytes.size(), bytes.size(), 0, sink, report);
    return found.isEmpty() ? QStringList() : found.first().references;
}

// The references of the movie a member holds at its start, as the scan
// listed it.
QStringList MemberMovieReferences(const MovieList &movies, const QStringList &chain)
{
    for (const embed_headinf &movie : movies) {
        // All three tests are needed: a movie nested in another, or lying further into the same
        // member, shares its chain but is not the file that would be loaded.
        if (movie.members == chain && movie.inside.isEmpty() && movie.source_offset == 0)
            return movie.references;
    }
    return {};
}

QStringList ReferencesOfFound(const FoundFile &file, const QString &name, const MovieList &movies,
                              const MemberCatalogue &members)
{
    // FindNeededFile() fills either the chain or the disk path, so an empty chain means a file on
    // disk.
    const bool onDisk = file.inside.isEmpty();
    if (IsTextFileName(name))
        return onDisk ? ReferencesInText(ReadStart(file.path, kMostTextBytesRead)) : members.textReferences(file.inside);
    if (IsMovieFileName(name))
        return onDisk ? MovieFileReferences(file.path) : MemberMovieReferences(movies, file.inside);
    return {};
}

} // namespace

int MovieNeeds::local() const
{
    return int(std::count_if(files.begin(), files.end(), [](const NeededFile &file) { return !file.remote; }));
}

int MovieNeeds::missing() const
{
    // Remote references are never looked for, so they do not count as missing.
    return int(std::count_if(files.begin(), files.end(),
                             [](const NeededFile &file) { return !file.remote && !file.found; }));
}

MovieFolder FolderOfMovie(const QString &source, const embed_headinf &movie)
{
    MovieFolder folder;
    if (movie.members.isEmpty()) {
        folder.diskFolder = QFileInfo(source).absolutePath();
        return folder;
    }
    folder.onDisk = false;
    folder.container = movie.members.mid(0, movie.members.size() - 1);
    const QString path = MemberPath(movie.members.last());
    const qsizetype slash = path.lastIndexOf(u'/');
    folder.folderInside = slash < 0 ? QString() : path.left(slash);
    return folder;
}

std::optional<FoundFile> FindNeededFile(const MovieFolder &folder, const MemberCatalogue &members,
                                        const QString &asked)
{
    if (folder.onDisk) {
        const std::optional<QString> path = FindOnDisk(folder.diskFolder, asked);
        return path ? std::optional<FoundFile>(FoundFile{{}, *path}) : std::nullopt;
    }
    const std::optional<QString> inside = JoinInside(folder.folderInside, asked);
    if (!inside)
        return std::nullopt;
    const std::optional<QStringList> chain = members.find(folder.container, *inside);
    return chain ? std::optional<FoundFile>(FoundFile{*chain, {}}) : std::nullopt;
}

MovieNeeds ResolveMovieNeeds(const QString &source, const MovieList &movies, qsizetype index,
                             const MemberCatalogue &members)
{
    MovieNeeds needs;
    const embed_headinf &movie = movies[index];
    if (movie.references.isEmpty())
        return needs;
    const MovieFolder folder = FolderOfMovie(source, movie);
    struct Pending {
        QStringList references;
        int depth = 0;
    };
    // The movie's own references are depth 1, and those of a file they lead to are depth 2.
    std::deque<Pending> pending{{movie.references, 1}};
    QSet<QString> seen;
    while (!pending.empty()) {
        const Pending next = pending.front();
        pending.pop_front();
        for (const QString &ref : next.references) {
            const std::optional<FileReference> reference = ReadFileReference(ref);
            // Local files are told apart by path and remote ones by the full reference. Since a
            // path is noted whether or not it is found, two files that name each other are each
            // listed once and the loop ends.
            if (!reference || seen.contains(reference->remote ? ref : reference->path))
                continue;
            // Tested only once a new reference turns up, so a list that ends exactly at the limit
            // is not marked as cut.
            if (needs.files.size() >= kMostNeededFiles) {
                needs.cut = true;
                return needs;
            }
            seen.insert(reference->remote ? ref : reference->path);
            NeededFile file;
            file.ref = ref;
            file.asked = reference->path;
            file.remote = reference->remote;
            const std::optional<FoundFile> found =
                reference->remote ? std::nullopt : FindNeededFile(folder, members, reference->path);
            if (found) {
                file.found = true;
                file.inside = found->inside;
                file.path = found->path;
                QStringList further = ReferencesOfFound(*found, reference->path, movies, members);
                // A file at the deepest level is still listed; only its own references are left
                // unfollowed, and the result is marked as cut.
                if (!further.isEmpty() && next.depth >= kDeepestNeed)
                    needs.cut = true;
                else if (!further.isEmpty())
                    pending.push_back({further, next.depth + 1});
            }
            needs.files.append(file);
        }
    }
    return needs;
}

} // namespace torvane
