/*
 * Runs one source through discovery, picks one movie, works out which files it needs and writes
 * them together as a Ruffle bundle. Discovery fills the movie list and the member catalogue, and
 * both then feed ResolveMovieNeeds, whose result goes to AssembleRuffleBundle. Each step that
 * fails prints one line and returns its status, and from discovery onwards a guard clears the
 * movie list on every way out.
 */
#include "cli/BundleCommand.h"

#include "cli/CliDialogs.h"
#include "cli/NameEscaping.h"
#include "cli/SourceJob.h"
#include "common/RegularFile.h"
#include "common/StopRequest.h"
#include "discovery/ImportRoute.h"
#include "discovery/MovieFactsSink.h"
#include "output/BundleAssembly.h"
#include "output/MessageBoxes.h"
#include "output/SourceNaming.h"

#include <QFileInfo>

#include <cstdio>

namespace torvane::cli {

QString DefaultBundlePath(const QString &source, int movie)
{
    const QString base = DefaultDestination(source);
    return movie == 0 ? base + QStringLiteral(".ruf") : base + QStringLiteral("[%1].ruf").arg(movie);
}

int RunBundle(const CliOptions &options)
{
    const QString source = options.sources.first();
    // Checked before discovery, so that a path that cannot be opened is told with its own cause
    // and not as a source without movies.
    if (const int error = OpenRegularFile(source).error) {
        PrintError(EscapeName(source) + QStringLiteral(": ") + FileErrorText(error));
        return kError;
    }
    CliDialogs dialogs;
    MovieList movies;
    MemberCatalogue members;
    {
        // The report and the sinks built on movies and members are gone before either list is read
        // below.
        SourceReport report;
        TempFileMovieSink files(movies, report);
        MovieFactsSink sink(files, members);
        DiscoverMoviesForImport(source, sink, report);
        dialogs.tell(report);
    }
    // Called here so that these lines come before the messages below; left to the destructor of
    // dialogs, they would come last.
    dialogs.printTemporaryFileErrors();
    // Declared after movies and therefore destroyed before it, so the list still exists when it is
    // cleared.
    struct ClearOnExit {
        MovieList &movies;
        ~ClearOnExit() { ClearMovieList(&movies); }
    } clear{movies};
    if (StopRequested())
        return kError;
    // The index counts from 0: with 3 movies, 0 to 2 pass and 3 is refused. An empty list ends
    // here for any index, with kNothingFound instead of kError.
    if (options.movie >= movies.size()) {
        PrintError(movies.isEmpty() ? QStringLiteral("no movie found in %1").arg(EscapeName(source))
                                    : QStringLiteral("%1 holds %2 movies: there is no movie %3")
                                          .arg(EscapeName(source))
                                          .arg(movies.size())
                                          .arg(options.movie));
        return movies.isEmpty() ? kNothingFound : kError;
    }
    const MovieNeeds needs = ResolveMovieNeeds(source, movies, options.movie, members);
    QString unreadable;
    const std::optional<RuffleBundle> bundle = AssembleRuffleBundle(source, movies, options.movie, needs, unreadable);
    if (!bundle) {
        PrintError(QStringLiteral("%1 cannot be read").arg(EscapeName(unreadable)));
        return kError;
    }
    // A missing file is told but does not fail the command; the bundle is still written and
    // kSuccess returned.
    for (const QString &ref : bundle->missing)
        PrintError(QStringLiteral("missing %1").arg(EscapeName(ref)));
    const QString target = options.bundleFile.isEmpty() ? DefaultBundlePath(source, options.movie)
                                                        : QFileInfo(options.bundleFile).absoluteFilePath();
    if (const int written = WriteRuffleBundle(*bundle, target)) {
        PrintError(QStringLiteral("cannot write %1: %2").arg(EscapeName(target), ErrorCodeText(written)));
        return kError;
    }
    std::fputs(qUtf8Printable(QStringLiteral("wrote %1\n").arg(EscapeName(target))), stdout);
    return kSuccess;
}

} // namespace torvane::cli
