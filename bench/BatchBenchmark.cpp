// torvane-cli on a tree of many small files: `list --jsonl --jobs 2` over
// the whole tree next to reading the same files in one process as cat does
// (the bound). Writes 10,000 program-like files totalling 1 GiB, one in a
// hundred holding a movie, into a temporary folder and deletes them.
//
// Usage: torvane-bench-batch [--files N] [--size MiB] [--jobs N] [--folder DIR]

#include "support/ProjectorWriter.h"
#include "support/SwfWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Reads every file through one buffer, as `cat` does.
int64_t ReadAll(const QStringList &paths)
{
    // One 128 KiB buffer (131072 bytes) serves all files, so allocation stays out of the per-file
    // cost.
    std::vector<char> buffer(size_t{128} << 10);
    int64_t total = 0;
    for (const QString &path : paths) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        // A file that did not open skips the loop and adds nothing. A read error ends the file
        // just as its end does, so the total counts only bytes that arrived.
        for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
            total += n;
        if (fd >= 0)
            ::close(fd);
    }
    return total;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int files = 10000;
    int64_t sizeMiB = 1024;
    QString jobs = QStringLiteral("2");
    QString folder;
    // Options come in pairs of name and value. An unknown pair is skipped, and a last name without
    // a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--files")
            files = std::max(1, std::atoi(argv[i + 1]));
        else if (option == "--size")
            sizeMiB = std::atoll(argv[i + 1]);
        else if (option == "--jobs")
            jobs = QString::fromLatin1(argv[i + 1]);
        else if (option == "--folder")
            folder = QFile::decodeName(argv[i + 1]);
    }
    QTemporaryDir dir((folder.isEmpty() ? QDir::tempPath() : folder) + "/torvane-bench-XXXXXX");
    const QString tree = dir.filePath("tree");
    // Integer division: 1024 MiB over 10000 files gives 107374 bytes each, and the remainder is
    // dropped.
    const qsizetype each = qsizetype((sizeMiB << 20) / files);
    // The extra 4096 bytes let a slice start at any offset from 0 to 4095 and still be full
    // length.
    const QByteArray filler = torvane::test::FakeProgramBytes(each + 4096, 9);
    const QByteArray movie = torvane::test::SwfWriter().showFrame().end().bytes();
    std::printf("writing %d files of %lld bytes ...\n", files, static_cast<long long>(each));
    std::fflush(stdout);
    QStringList paths;
    for (int i = 0; i < files; ++i) {
        // At most 500 files share a folder: file 1234 goes into folder 2.
        const QString sub = QStringLiteral("%1/%2").arg(tree).arg(i / 500);
        if (i % 500 == 0)
            QDir().mkpath(sub);
        const QString path = QStringLiteral("%1/file%2.exe").arg(sub).arg(i);
        // The shifting start makes neighbouring files differ; the offsets repeat after 4096 files.
        QByteArray bytes = filler.mid(i % 4096, each);
        // The movie overwrites the file's last bytes, so files with and without one are equally
        // long.
        if (i % 100 == 0)
            bytes.replace(each - movie.size(), movie.size(), movie);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "bench: cannot write %s\n", qUtf8Printable(path));
            return 2;
        }
        paths.append(path);
    }
    const QString cli = QCoreApplication::applicationDirPath() + "/torvane-cli";
    // Set before the child starts, because it inherits this environment; temporary files it puts
    // there go away with the folder.
    qputenv("TMPDIR", QFile::encodeName(dir.path()));

    double bestBound = 1e9, bestCli = 1e9;
    int64_t bytes = 0;
    int lines = 0, movies = 0;
    // Both measurements run in every round and each keeps its own minimum, while the counts come
    // from the last round.
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer clock;
        clock.start();
        bytes = ReadAll(paths);
        bestBound = std::min(bestBound, double(clock.nsecsElapsed()) / 1e9);

        QProcess process;
        clock.restart();
        process.start(cli, {QStringLiteral("list"), QStringLiteral("--jsonl"), QStringLiteral("--jobs"), jobs, tree});
        // No time limit. Process start counts towards the time, but the output is parsed after the
        // clock is read.
        process.waitForFinished(-1);
        bestCli = std::min(bestCli, double(clock.nsecsElapsed()) / 1e9);
        const QByteArray out = process.readAllStandardOutput();
        lines = int(out.count('\n'));
        movies = int(out.count("\"signature\""));
    }
    const double gb = double(bytes) / 1e9;
    std::printf("tree of %d files, %.2f GiB, best of 3:\n", files, double(bytes) / double(1 << 30));
    std::printf("  bound, cat-like read in one process: %.3f s  %.2f GB/s\n", bestBound, gb / bestBound);
    std::printf("  torvane-cli list --jsonl --jobs %s:   %.3f s  %.2f GB/s  ratio %.2f  [target: <= 2]\n",
                qUtf8Printable(jobs), bestCli, gb / bestCli, bestCli / bestBound);
    // Planting starts at file 0, so the expected count rounds up: 250 files hold 3 movies (0, 100
    // and 200).
    std::printf("  %d lines, %d movies (planted %d): %s\n", lines, movies, (files + 99) / 100,
                lines == files && movies == (files + 99) / 100 ? "as planted" : "MISMATCH");
    // The exit status depends on the counts alone; a ratio above the target does not fail the run.
    return lines == files && movies == (files + 99) / 100 ? 0 : 1;
}
