// torvane-cli: lists and extracts the Flash movies packed inside an
// executable, over the same core as the window.

#include "cli/CliDialogs.h"
#include "cli/CliOptions.h"
#include "cli/MovieListing.h"
#include "cli/NameEscaping.h"
#include "cli/SourceDiscovery.h"
#include "output/SourceNaming.h"
#include "cli/TempFileCleanup.h"
#include "common/PathBytes.h"
#include "common/RegularFile.h"
#include "output/ExtractMovies.h"
#include "output/MessageBoxes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace torvane::cli {
namespace {

enum ExitStatus { kSuccess = 0, kNothingFound = 1, kError = 2, kNotAllWritten = 3 };

// Every movie, ticked, under its list name, into one fixed folder.
class AllMovies final : public ExtractEntrySource {
public:
    AllMovies(const MovieList &movies, const QString &source, const QString &destination)
        : m_movies(movies), m_baseName(SourceBaseName(source)), m_destination(destination)
    {
    }

    int count() const override { return int(m_movies.size()); }
    bool isChecked(int) const override { return true; }
    const embed_headinf *record(int index) const override { return &m_movies[index]; }
    QString text(int index) const override { return MovieEntryName(m_baseName, index); }
    QString destination() const override { return m_destination; }

private:
    const MovieList &m_movies;
    QString m_baseName;
    QString m_destination;
};

void PrintOut(const QString &text)
{
    std::fputs(qUtf8Printable(text), stdout);
}

// The folder to extract into, absolute: the POSIX rules accept nothing else,
// and a folder named on the command line is meant from where it was named.
QString ExtractDestination(const CliOptions &options)
{
    if (!options.outputDir.isEmpty())
        return QDir::current().absoluteFilePath(options.outputDir);
    return DefaultDestination(QFileInfo(options.source).absoluteFilePath());
}

int Extract(const CliOptions &options, const MovieList &movies)
{
    const AllMovies entries(movies, options.source, ExtractDestination(options));
    const ExtractReport report = ExtractMovies(entries, MissingDestination::CreateSilently);
    if (StopSignal())
        return kError;
    if (!report.destinationReady) {
        PrintError(QStringLiteral("cannot create folder %1: %2")
                       .arg(EscapeName(report.destination), ErrorCodeText(report.destinationError)));
        return kError;
    }
    for (const QString &target : report.written)
        PrintOut(QStringLiteral("wrote %1\n").arg(EscapeName(target)));
    for (const MovieNotWritten &movie : report.notWritten)
        PrintOut(QStringLiteral("not written %1: %2\n")
                     .arg(EscapeName(report.destination + u'/' + movie.name), movie.reason));
    if (!report.notWritten.isEmpty()) {
        PrintError(QStringLiteral("%1 of %2 movies were not written")
                       .arg(report.notWritten.size())
                       .arg(movies.size()));
        return kNotAllWritten;
    }
    return kSuccess;
}

int Run(const CliOptions &options)
{
    // Checked before anything opens it: a pipe with no writer would block
    // the open for ever, and the system's own reason beats a guess.
    if (const int error = OpenRegularFile(options.source).error) {
        PrintError(EscapeName(options.source) + QStringLiteral(": ") + FileErrorText(error));
        return kError;
    }

    CliDialogs dialogs;
    MovieList movies;
    const TempFileCleanup cleanup(movies);
    QString route;
    {
        // Listing needs the header facts only: no temporary file, nothing
        // compressed again.
        HeaderFactsMovieSink facts(movies);
        TempFileMovieSink files(movies);
        MovieSink &sink = options.command == Command::List ? static_cast<MovieSink &>(facts) : files;
        route = DiscoverSource(options.source, sink);
    }
    dialogs.printTemporaryFileErrors();
    if (StopSignal())
        return kError;

    if (options.command == Command::List) {
        if (options.json)
            std::fputs(MoviesJson(options.source, route, movies).constData(), stdout);
        else
            PrintOut(MoviesTable(options.source, movies));
    }
    if (movies.isEmpty()) {
        if (dialogs.fileErrorCount() > 0)
            return kError;
        PrintError(QStringLiteral("no movie found in %1").arg(EscapeName(options.source)));
        return kNothingFound;
    }
    const int status =
        options.command == Command::Extract ? Extract(options, movies) : kSuccess;
    // A movie whose temporary file could not be written is missing from the
    // list: the run did not do all it was asked to.
    if (status == kSuccess && dialogs.fileErrorCount() > 0) {
        PrintError(QStringLiteral("some movies could not be read out of %1").arg(EscapeName(options.source)));
        return kError;
    }
    return status;
}

} // namespace
} // namespace torvane::cli

int main(int argc, char *argv[])
{
    using namespace torvane::cli;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(TORVANE_VERSION));

    // Taken from argv, not QCoreApplication::arguments(): a file name that
    // is not UTF-8 must reach open() with the bytes it was given.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(torvane::PathFromBytes(QByteArray(argv[i])));
    CliOptions options;
    QString error;
    int status = kError;
    if (!ParseCliOptions(arguments, options, error)) {
        PrintError(error);
    } else if (options.command == Command::Help) {
        PrintOut(UsageText());
        status = kSuccess;
    } else if (options.command == Command::Version) {
        PrintOut(QStringLiteral("torvane-cli %1\n").arg(QCoreApplication::applicationVersion()));
        status = kSuccess;
    } else {
        // Absolute before anything else, as the window does: the listing, the
        // messages and the destination all name the file from here.
        options.source = QFileInfo(options.source).absoluteFilePath();
        status = Run(options);
    }
    if (const int signalNumber = StopSignal()) {
        std::fflush(stdout);
        EndAsSignalled(signalNumber);
    }
    if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && status == kSuccess) {
        PrintError(QStringLiteral("cannot write the output"));
        status = kError;
    }
    return status;
}
