// What temporary movie files cost: listing a source of many tiny movies
// against one movie of the same total size, the growth from 1,000 to 10,000
// movies (linear naming grows it about tenfold, a search from zero for each
// name a hundredfold), the same with thousands of leftovers of earlier runs
// in the temporary folder, and the folder's peak size against the movies'
// total size. Each figure is printed next to its bound, measured in the
// same run.
//
// Usage: torvane-bench-tempfiles [--movies N] [--stale N]

#include "common/TempFiles.h"
#include "discovery/SourceScan.h"
#include "discovery/MovieSink.h"
#include "movies/MovieRecord.h"

#include "support/HostileMovies.h"
#include "support/ProjectorWriter.h"
#include "support/SwfWriter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace torvane;
using namespace torvane::test;

namespace {

using Clock = std::chrono::steady_clock;

constexpr qsizetype kStubSize = 64 * 1024;

struct Source {
    QString path;
    qint64 moviesSize = 0;
};

Source WriteSource(const QString &path, const QList<QByteArray> &movies)
{
    ProjectorWriter writer;
    writer.prefix(FakeProgramBytes(kStubSize));
    Source source{path};
    for (const QByteArray &movie : movies) {
        writer.movie(movie);
        source.moviesSize += movie.size();
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(writer.bytes()) != writer.bytes().size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(2);
    }
    return source;
}

QList<QByteArray> TinyMovies(int count)
{
    const QByteArray movie = SwfWriter().end().bytes();
    return QList<QByteArray>(count, movie);
}

QByteArray OneMovieOfSize(qint64 size)
{
    const QByteArray empty = SwfWriter().end().bytes();
    // A define-tag body fills the rest; its header takes six bytes.
    return SwfWriter().tag(87, QByteArray(qsizetype(std::max<qint64>(0, size - empty.size() - 6)), 'm'), true)
        .end()
        .bytes();
}

qint64 FolderSize(const QString &folder)
{
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        total += QFileInfo(it.next()).size();
    return total;
}

struct Listing {
    double seconds = 0;
    qsizetype movies = 0;
    qint64 peakTempBytes = 0;
};

// Finds every movie as `list` does today (one temporary file each); the
// temporary folder is at its fullest just before the list is cleared.
Listing List(const Source &source)
{
    MovieList movies;
    const auto start = Clock::now();
    FindMoviesInExe(source.path, &movies);
    Listing result;
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    result.movies = movies.size();
    result.peakTempBytes = FolderSize(RunTempFolder().path);
    ClearMovieList(&movies);
    return result;
}

// Lists as `torvane-cli list` does: header facts only, no temporary file.
Listing ListFacts(const Source &source)
{
    MovieList movies;
    HeaderFactsMovieSink sink(movies);
    const auto start = Clock::now();
    SourceReport report;
    ScanSourceFile(source.path, sink, report);
    Listing result;
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    result.movies = movies.size();
    return result;
}

void Report(const char *what, double value, double bound, const char *unit)
{
    std::printf("%-52s %12.3f %s   bound %12.3f %s   %s\n", what, value, unit, bound, unit,
                value <= bound ? "ok" : "OVER");
}

} // namespace

int main(int argc, char **argv)
{
    int count = 10000;
    int stale = 20000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--movies") == 0)
            count = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--stale") == 0)
            stale = std::atoi(argv[i + 1]);
    }
    QTemporaryDir sources;
    QTemporaryDir temp;
    qputenv("TMPDIR", QFile::encodeName(temp.path()));

    const Source many = WriteSource(sources.filePath(QStringLiteral("many.exe")), TinyMovies(count));
    const Source tenth = WriteSource(sources.filePath(QStringLiteral("tenth.exe")), TinyMovies(count / 10));
    const Source one = WriteSource(sources.filePath(QStringLiteral("one.exe")), {OneMovieOfSize(many.moviesSize)});

    const Listing manyListed = List(many);
    const Listing tenthListed = List(tenth);
    const Listing oneListed = List(one);
    if (manyListed.movies != count || oneListed.movies != 1) {
        std::fprintf(stderr, "found %lld and %lld movies, expected %d and 1\n",
                     static_cast<long long>(manyListed.movies), static_cast<long long>(oneListed.movies), count);
        return 2;
    }

    // Leftovers of killed runs, named as ours once were.
    for (int n = 0; n < stale; ++n) {
        QFile file(temp.filePath(QStringLiteral("~tmp%1.swf").arg(n)));
        if (!file.open(QIODevice::WriteOnly))
            return 2;
    }
    const Listing tenthAmongStale = List(tenth);

    std::printf("%d tiny movies, %lld bytes of movies; one movie of %lld bytes\n", count,
                static_cast<long long>(many.moviesSize), static_cast<long long>(one.moviesSize));
    Report("list, many tiny movies (s)", manyListed.seconds, 2 * oneListed.seconds, "s");
    Report("list, 10x the movies vs 1/10 of them (s)", manyListed.seconds, 2 * 10 * tenthListed.seconds, "s");
    Report("list 1/10, with stale ~tmp files around (s)", tenthAmongStale.seconds, 2 * tenthListed.seconds, "s");
    Report("temporary folder peak, many tiny movies (bytes)", double(manyListed.peakTempBytes),
           2.0 * double(many.moviesSize), "B");
    Report("temporary folder peak, one movie (bytes)", double(oneListed.peakTempBytes),
           2.0 * double(one.moviesSize), "B");

    // What `list` does now: no temporary file at all. The nested source is
    // one movie holding the next, 20,000 deep; the per-source work bound
    // stops its copies, and listing writes none.
    const Source nested = WriteSource(sources.filePath(QStringLiteral("nested.exe")), {NestedPlainMovies(20000)});
    const Source oneAsNested =
        WriteSource(sources.filePath(QStringLiteral("one-as-nested.exe")), {OneMovieOfSize(nested.moviesSize)});
    const Listing manyFacts = ListFacts(many);
    const Listing oneFacts = ListFacts(one);
    const Listing nestedFacts = ListFacts(nested);
    const Listing oneAsNestedFacts = ListFacts(oneAsNested);
    const Listing nestedListed = List(nested);
    const Listing oneAsNestedListed = List(oneAsNested);
    std::printf("nested source: %lld movies listed, %lld bytes of movies\n", static_cast<long long>(nestedFacts.movies),
                static_cast<long long>(nested.moviesSize));
    Report("list (facts only), many tiny movies (s)", manyFacts.seconds, 2 * oneFacts.seconds, "s");
    Report("list (facts only), 20,000 nested movies (s)", nestedFacts.seconds, 2 * oneAsNestedFacts.seconds, "s");
    Report("temporary files, 20,000 nested movies (s)", nestedListed.seconds, 2 * oneAsNestedListed.seconds, "s");
    Report("temporary folder peak, 20,000 nested movies (bytes)", double(nestedListed.peakTempBytes),
           2.0 * double(nested.moviesSize), "B");
    RemoveRunTempFolder();
    return 0;
}
