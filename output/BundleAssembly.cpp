#include "output/BundleAssembly.h"

#include "discovery/ImportRoute.h"
#include "discovery/MovieFactsSink.h"
#include "output/SourceNaming.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace torvane {

namespace {

// The whole file at `path`, when it can be read.
std::optional<BundleFile> WholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return BundleFile{QString(), path, ByteRange{0, file.size()}, nullptr};
}

// Where the member `inside` was kept by the walk.
std::optional<BundleFile> KeptFile(const MemberCatalogue &members, const QStringList &inside)
{
    const std::optional<KeptMember> kept = members.kept(inside);
    if (!kept)
        return std::nullopt;
    return BundleFile{QString(), kept->path, kept->range, kept->holds};
}

// Walks the source's containers again, keeping where `chains` lie.
MemberCatalogue MembersWithBytes(const QString &source, const QList<QStringList> &chains)
{
    MemberCatalogue members;
    members.keepBytesOf(chains);
    if (chains.isEmpty())
        return members;
    MovieList ignored;
    HeaderFactsMovieSink facts(ignored);
    MovieFactsSink sink(facts, members);
    SourceReport report;
    DiscoverMoviesForImport(source, sink, report);
    return members;
}

// How many folders above the movie's own its needs reach ("../").
int StepsUp(const MovieNeeds &needs)
{
    int most = 0;
    for (const NeededFile &file : needs.files) {
        int up = 0;
        for (const QString &step : file.asked.split(u'/', Qt::SkipEmptyParts)) {
            if (step != u"..")
                break;
            ++up;
        }
        if (file.found)
            most = std::max(most, up);
    }
    return most;
}

// The movie's folder inside the bundle: as many of its real folders as its
// needs reach above it, so that "../" leads where it led.
QStringList BundleFolder(const QString &source, const embed_headinf &movie, int up)
{
    const MovieFolder folder = FolderOfMovie(source, movie);
    const QStringList real = folder.onDisk ? folder.diskFolder.split(u'/', Qt::SkipEmptyParts)
                                           : folder.folderInside.split(u'/', Qt::SkipEmptyParts);
    QStringList kept = real.mid(std::max<qsizetype>(0, real.size() - up));
    while (kept.size() < up)
        kept.prepend(QStringLiteral("up"));
    return kept;
}

QString JoinedPath(const QStringList &folder, const QString &asked)
{
    QStringList steps = folder;
    for (const QString &step : asked.split(u'/', Qt::SkipEmptyParts)) {
        if (step == u"..") {
            if (!steps.isEmpty())
                steps.removeLast();
        } else if (step != u".") {
            steps.append(step);
        }
    }
    return steps.join(u'/');
}

} // namespace

QString BundledMovieName(const QString &source, const MovieList &movies, qsizetype index)
{
    const embed_headinf &movie = movies[index];
    const bool whole = movie.source_offset == 0 && movie.inside.isEmpty() && movie.projector == ProjectorKind::None;
    if (whole && !movie.members.isEmpty()) {
        const QString name = MemberPath(movie.members.last()).section(u'/', -1);
        if (name.endsWith(QStringLiteral(".swf"), Qt::CaseInsensitive))
            return name;
    }
    if (whole && movie.members.isEmpty() && movie.extent == QFileInfo(source).size())
        return QFileInfo(source).fileName();
    return MovieEntryName(SourceBaseName(source), int(index));
}

std::optional<RuffleBundle> AssembleRuffleBundle(const QString &source, const MovieList &movies, qsizetype index,
                                                 const MovieNeeds &needs, QString &unreadable)
{
    const embed_headinf &movie = movies[index];
    RuffleBundle bundle;
    const QString name = BundledMovieName(source, movies, index);
    bundle.name = QFileInfo(name).completeBaseName();
    const QStringList folder = BundleFolder(source, movie, StepsUp(needs));
    const std::optional<BundleFile> movieFile = WholeFile(movie.temp_path);
    if (!movieFile) {
        unreadable = movie.temp_path;
        return std::nullopt;
    }
    bundle.movie = *movieFile;
    bundle.movie.path = (folder + QStringList{name}).join(u'/');

    QList<QStringList> chains;
    for (const NeededFile &file : needs.files) {
        if (file.found && !file.inside.isEmpty())
            chains.append(file.inside);
    }
    const MemberCatalogue members = MembersWithBytes(source, chains);
    QSet<QString> placed{bundle.movie.path};
    for (const NeededFile &file : needs.files) {
        if (file.remote) {
            bundle.remote.append(file.ref);
            continue;
        }
        if (!file.found) {
            bundle.missing.append(file.ref);
            continue;
        }
        const QString path = JoinedPath(folder, file.asked);
        if (placed.contains(path))
            continue;
        std::optional<BundleFile> bytes = file.inside.isEmpty() ? WholeFile(file.path) : KeptFile(members, file.inside);
        if (!bytes) {
            unreadable = file.inside.isEmpty() ? file.path : file.inside.join(QStringLiteral(" › "));
            return std::nullopt;
        }
        placed.insert(path);
        bytes->path = path;
        bundle.files.append(std::move(*bytes));
    }
    return bundle;
}

} // namespace torvane
