/*
 * Builds a callable that answers the preview's file requests from disk or from inside the source's
 * containers. The movie's folder, members and known needs are gathered once into a state the
 * callable holds. Each request is first resolved to a found file; a disk file is then read afresh,
 * while a member comes from the bytes kept by the latest walk of the source.
 */
#include "app/PreviewNeededFiles.h"

#include "discovery/ImportRoute.h"
#include "discovery/MovieFactsSink.h"
#include "discovery/MovieNeeds.h"
#include "movies/FileReference.h"

#include <QFile>

#include <memory>

namespace torvane {

namespace {

struct PreviewSource {
    QString source;
    MovieFolder folder;
    MemberCatalogue members;
    QList<QStringList> known;  // members the movie is known to need
    std::optional<MemberCatalogue> read;  // with bytes, once walked

    std::optional<QByteArray> memberBytes(const QStringList &chain)
    {
        // A miss here falls through to a new walk, even when an earlier one was made.
        if (read) {
            if (std::optional<QByteArray> bytes = read->keptBytes(chain))
                return bytes;
        }
        // One walk for what the movie is known to need, another only for a
        // name its code built at run time.
        QList<QStringList> wanted = known;
        // The known members are asked for again because the new catalogue replaces the old one and
        // its bytes.
        wanted.append(chain);
        read = MemberCatalogue();
        read->keepBytesOf(wanted);
        // The walk is made for the bytes that `sink` collects in `read`; the movie list and the
        // report are dropped afterwards.
        MovieList ignored;
        HeaderFactsMovieSink facts(ignored);
        MovieFactsSink sink(facts, *read);
        SourceReport report;
        DiscoverMoviesForImport(source, sink, report);
        return read->keptBytes(chain);
    }
};

} // namespace

PreviewFiles PreviewFilesOf(const QString &source, const MovieList &movies, qsizetype index,
                            const MemberCatalogue &members)
{
    // Copying a std::function copies its target, so the shared pointer lets the copies reuse one
    // walk's bytes.
    auto state = std::make_shared<PreviewSource>();
    state->source = source;
    state->folder = FolderOfMovie(source, movies[index]);
    state->members = members;
    for (const NeededFile &need : ResolveMovieNeeds(source, movies, index, members).files) {
        // An empty `inside` means a file on disk, which is read on request and needs no walk.
        if (need.found && !need.inside.isEmpty())
            state->known.append(need.inside);
    }
    return [state](const QString &asked) -> std::optional<ServedFile> {
        const std::optional<FileReference> reference = ReadFileReference(asked);
        // A remote or unreadable reference is not refused here: the request's own text is tried as
        // a member path.
        const QString path = reference && !reference->remote ? reference->path : MemberPath(asked);
        const std::optional<FoundFile> found = FindNeededFile(state->folder, state->members, path);
        if (!found)
            return std::nullopt;
        if (found->inside.isEmpty()) {
            QFile file(found->path);
            if (!file.open(QIODevice::ReadOnly))
                return std::nullopt;
            return ServedFile{file.readAll(), found->path};
        }
        const std::optional<QByteArray> bytes = state->memberBytes(found->inside);
        if (!bytes)
            return std::nullopt;
        return ServedFile{*bytes, found->inside.join(QStringLiteral(" › "))};
    };
}

} // namespace torvane
