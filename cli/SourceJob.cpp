#include "cli/SourceJob.h"

#include "cli/CliDialogs.h"
#include "cli/MovieListing.h"
#include "cli/NameEscaping.h"
#include "cli/UniqueMovies.h"
#include "common/RegularFile.h"
#include "common/StopRequest.h"
#include "discovery/ImportRoute.h"
#include "discovery/MovieFactsSink.h"
#include "discovery/MovieNeeds.h"
#include "output/ExtractMovies.h"
#include "output/MessageBoxes.h"
#include "output/SourceNaming.h"
#include "output/UrlPlacement.h"

#include <QJsonDocument>

namespace torvane::cli {

namespace {

// Every movie, ticked, under its list name, into one fixed folder; with
// --by-url one served from a known address under its host and path there.
class AllMovies final : public ExtractEntrySource {
public:
    AllMovies(const MovieList &movies, const QList<MovieNotes> &notes, const SourceJob &job, bool byUrl)
        : m_movies(movies), m_notes(notes), m_baseName(SourceBaseName(job.path)), m_destination(job.destination),
          m_ownLevels(job.destinationNamedHere ? 1 : 0)
    {
        if (!byUrl)
            return;
        UrlPlacements placements;
        m_placed.resize(movies.size());
        for (int i = 0; i < count(); ++i) {
            if (!movies[i].url.isEmpty() && isChecked(i)) {
                if (const auto levels = UrlPlacement(movies[i].url, MovieEntryName(m_baseName, i)))
                    m_placed[i] = placements.place(*levels);
            }
        }
    }

    int count() const override { return int(m_movies.size()); }
    // A duplicate (--unique) is left out.
    bool isChecked(int index) const override { return index >= m_notes.size() || !m_notes[index].duplicateOf; }
    const embed_headinf *record(int index) const override { return &m_movies[index]; }
    QString text(int index) const override
    {
        return placed(index) ? m_placed[index].last() : MovieEntryName(m_baseName, index);
    }
    QStringList folders(int index) const override
    {
        return placed(index) ? m_placed[index].mid(0, m_placed[index].size() - 1) : QStringList();
    }
    QString destination() const override { return m_destination; }
    int ownLevels() const override { return m_ownLevels; }

private:
    bool placed(int index) const { return index < m_placed.size() && !m_placed[index].isEmpty(); }

    const MovieList &m_movies;
    const QList<MovieNotes> &m_notes;
    QString m_baseName;
    QString m_destination;
    int m_ownLevels;
    QList<QStringList> m_placed;  // --by-url: host, folders and name
};

void Extract(const SourceJob &job, bool byUrl, const MovieList &movies, const QList<MovieNotes> &notes,
             SourceOutcome &outcome, CliDialogs &dialogs)
{
    const AllMovies entries(movies, notes, job, byUrl);
    const ExtractReport report = ExtractMovies(entries, MissingDestination::CreateSilently);
    if (StopRequested()) {
        outcome.stopped = true;
        return;
    }
    if (!report.destinationReady) {
        dialogs.error(QStringLiteral("cannot create folder %1: %2")
                          .arg(EscapeName(report.destination), ErrorCodeText(report.destinationError)));
        outcome.status = kError;
        return;
    }
    for (const QString &target : report.written)
        outcome.out += QStringLiteral("wrote %1\n").arg(EscapeName(target)).toUtf8();
    for (qsizetype i = 0; i < notes.size(); ++i) {
        if (const std::optional<DuplicateOf> &first = notes[i].duplicateOf)
            outcome.out += QStringLiteral("not written again %1: duplicate of %2 [%3]\n")
                               .arg(EscapeName(entries.text(int(i))), EscapeName(first->source))
                               .arg(first->index)
                               .toUtf8();
    }
    for (const MovieNotWritten &movie : report.notWritten)
        outcome.out += QStringLiteral("not written %1: %2\n")
                           .arg(EscapeName(report.destination + u'/' + movie.name), movie.reason)
                           .toUtf8();
    outcome.notWritten = int(report.notWritten.size());
    if (!report.notWritten.isEmpty()) {
        dialogs.error(QStringLiteral("%1 of %2 movies were not written")
                          .arg(report.notWritten.size())
                          .arg(movies.size()));
        outcome.status = kNotAllWritten;
    }
}

QByteArray Listing(const CliOptions &options, const SourceJob &job, const QString &route,
                   const MovieList &movies, const QList<MovieNotes> &notes)
{
    if (options.jsonl)
        return QJsonDocument::fromJson(MoviesJson(job.path, route, movies, notes, options.unique))
                   .toJson(QJsonDocument::Compact)
               + '\n';
    if (options.json)
        return MoviesJson(job.path, route, movies, notes, options.unique);
    const QByteArray table = MoviesTable(job.path, movies, notes).toUtf8();
    if (!job.inBatch || table.isEmpty())
        return table;
    return EscapeName(job.path).toUtf8() + ":\n" + table;
}

} // namespace

SourceOutcome RunSourceJob(const CliOptions &options, const SourceJob &job)
{
    // Taken on every way out, or the sources after this one wait for ever.
    Turn turn(job.unique, job.order);
    SourceOutcome outcome;
    // Checked before anything opens it: a pipe with no writer would block
    // the open for ever, and the system's own reason beats a guess.
    if (const int error = OpenRegularFile(job.path).error) {
        outcome.err = ErrorLine(EscapeName(job.path) + QStringLiteral(": ") + FileErrorText(error));
        outcome.status = kError;
        return outcome;
    }
    CliDialogs dialogs(outcome.err);
    MovieList movies;
    MemberCatalogue members;
    QString route;
    {
        // Listing needs the header facts only: no temporary file, nothing
        // compressed again.
        SourceReport report;
        HeaderFactsMovieSink facts(movies);
        TempFileMovieSink files(movies, report);
        MovieSink &kept = options.command == Command::List ? static_cast<MovieSink &>(facts) : files;
        // Digests are read only where they are shown or compared, the files
        // a movie needs only where they are listed.
        MovieFactsWanted wanted;
        wanted.digests = options.json || options.jsonl || options.unique;
        wanted.references = options.command == Command::List;
        MovieFactsSink sink(kept, members, wanted);
        // The window's Import route: the RAR route first for a RAR-packed
        // source, then the plain scan.
        route = DiscoverMoviesForImport(job.path, sink, report) == DiscoveryRoute::Rar ? QStringLiteral("rar")
                                                                                       : QStringLiteral("exe");
        dialogs.tell(report);
    }
    dialogs.printTemporaryFileErrors();
    if (StopRequested()) {
        ClearMovieList(&movies);
        outcome.stopped = true;
        return outcome;
    }
    outcome.movies = int(movies.size());
    QList<MovieNotes> notes(movies.size());
    if (options.command == Command::List) {
        for (qsizetype i = 0; i < movies.size(); ++i)
            notes[i].needs = ResolveMovieNeeds(job.path, movies, i, members);
    }
    turn.mark(job.path, movies, notes);
    if (options.command == Command::List)
        outcome.out = Listing(options, job, route, movies, notes);
    // Whatever was left unread, a container's member as much as the source
    // itself, makes the source's answer incomplete: an error, listed or not.
    const bool incomplete = dialogs.partsUnread() || dialogs.fileErrorCount() > 0;
    if (movies.isEmpty()) {
        outcome.status = incomplete ? kError : kNothingFound;
        if (dialogs.fileErrorCount() == 0 && !job.inBatch)
            dialogs.error(QStringLiteral("no movie found in %1").arg(EscapeName(job.path)));
        return outcome;
    }
    if (options.command == Command::Extract)
        Extract(job, options.byUrl, movies, notes, outcome, dialogs);
    ClearMovieList(&movies);
    // A movie whose temporary file could not be written is missing from the
    // list: the run did not do all it was asked to.
    if (outcome.status == kSuccess && dialogs.fileErrorCount() > 0)
        dialogs.error(QStringLiteral("some movies could not be read out of %1").arg(EscapeName(job.path)));
    if (incomplete && !outcome.stopped)
        outcome.status = kError;
    dialogs.printTemporaryFileErrors();
    return outcome;
}

} // namespace torvane::cli
