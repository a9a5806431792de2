// The window on a large source: the time from Import to the list shown, and
// from Cancel to the progress dialog gone, next to the scan of the same
// file on the calling thread (the bound for the first). Writes a 1 GiB
// program-like file with a movie at its end into a temporary folder (or
// takes --file PATH) and deletes what it wrote.
//
// Usage: torvane-bench-window [--size MiB] [--file PATH] [--folder DIR]

#include "app/BackgroundImport.h"
#include "app/ExListBox.h"
#include "app/TorvaneApp.h"
#include "app/TorvaneDlg.h"
#include "discovery/SourceScan.h"

#include "support/ProjectorWriter.h"
#include "support/SwfWriter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace torvane;

namespace {

// The result is exactly `size` bytes long as long as `size` is at least the movie's length. A
// smaller size skips the filling loop and leaves the movie alone in the file.
bool WriteSource(const QString &path, int64_t size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // One 8 MiB chunk is written over and over, so memory use stays small whatever the file size.
    // The last write is cut short: for 20 MiB it is two full chunks, then 4 MiB less the movie's
    // length.
    const QByteArray chunk = test::FakeProgramBytes(8 << 20, 5);
    const QByteArray movie = test::SwfWriter().showFrame().end().bytes();
    int64_t left = size - movie.size();
    while (left > 0) {
        const qint64 n = std::min<int64_t>(left, chunk.size());
        if (file.write(chunk.constData(), n) != n)
            return false;
        left -= n;
    }
    return file.write(movie) == movie.size();
}

// Reads the file once and drops the data, so that the scan and the imports timed later find it in
// memory, and the first of them does not pay alone for the disk.
void WarmPageCache(const QString &path)
{
    QFile file(path);
    // An empty read means the end of the file or an error; either one ends the loop.
    if (file.open(QIODevice::ReadOnly))
        while (!file.read(4 << 20).isEmpty()) {
        }
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before QApplication, which picks its platform plugin when constructed. A value
    // already set by the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    int64_t sizeMiB = 1024;
    QString file, folder;
    // Options are taken in pairs: an unknown one is skipped with its value, and a last one without
    // a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--size")
            sizeMiB = std::atoll(argv[i + 1]);
        else if (option == "--file")
            file = QFile::decodeName(argv[i + 1]);
        else if (option == "--folder")
            folder = QFile::decodeName(argv[i + 1]);
    }
    QTemporaryDir dir((folder.isEmpty() ? QDir::tempPath() : folder) + "/torvane-bench-XXXXXX");
    // Set only after `dir` exists, because the default location above comes from the temporary
    // path that this line changes.
    qputenv("TMPDIR", QFile::encodeName(dir.path()));
    if (file.isEmpty()) {
        file = dir.filePath("source.exe");
        std::printf("writing a %lld MiB source ...\n", static_cast<long long>(sizeMiB));
        std::fflush(stdout);
        if (!WriteSource(file, sizeMiB << 20)) {
            std::fprintf(stderr, "bench: cannot write %s\n", qUtf8Printable(file));
            return 2;
        }
    }
    WarmPageCache(file);

    CTorvaneApp app;
    app.PrepareStartUp({});
    int status = 0;
    {
        QElapsedTimer clock;
        MovieList bound;
        clock.start();
        FindMoviesInExe(file, &bound);
        const double boundSeconds = double(clock.nsecsElapsed()) / 1e9;
        const qsizetype movies = bound.size();
        // Cleared before the window imports the same file, so the scan's own temporary files do
        // not mix with the window's.
        ClearMovieList(&bound);

        CTorvaneDlg window;
        window.OnInitDialog();
        window.show();
        // Handles the events of showing the window now, so they are not counted in the import
        // time.
        QApplication::processEvents();

        clock.restart();
        window.OpenExeSource(file);
        const double importSeconds = double(clock.nsecsElapsed()) / 1e9;
        const int listed = window.m_lstMovies->GetCount();

        // Cancel a second import once its dialog has been up a moment.
        qint64 cancelledAt = -1;
        QTimer poll;
        // The clock is restarted just before the second import, so its elapsed time is the
        // import's age. Once `cancelledAt` is set, later ticks do nothing, so the button is
        // clicked at most once.
        QObject::connect(&poll, &QTimer::timeout, &window, [&] {
            auto *dialog = window.findChild<QProgressDialog *>(QStringLiteral("importProgress"));
            if (cancelledAt >= 0 || !dialog || !dialog->isVisible() || clock.elapsed() < kImportProgressDelayMs + 100)
                return;
            // Taken before the click, so the time spent in handling it counts towards the cancel.
            cancelledAt = clock.nsecsElapsed();
            dialog->findChild<QPushButton *>()->click();
        });
        // No tick can arrive before events are processed again, which happens inside the second
        // import, after the clock's restart.
        poll.start(5);
        clock.restart();
        const bool completed = window.OpenExeSource(file);
        const qint64 goneAt = clock.nsecsElapsed();
        poll.stop();
        const bool dialogGone = !window.findChild<QProgressDialog *>(QStringLiteral("importProgress"));
        // The window's own list (the first import's) keeps its files.
        const int leftOver = int(QDir(dir.path()).entryList({QStringLiteral("~*")}, QDir::Files).size())
                             - int(window.m_movies.size());

        std::printf("window on a %.2f GiB source (%lld movies):\n", double(QFileInfo(file).size()) / double(1 << 30),
                    static_cast<long long>(movies));
        std::printf("  bound, the scan on the calling thread: %.3f s\n", boundSeconds);
        std::printf("  Import to the list shown:              %.3f s  (%d listed; ratio to bound %.2f)\n",
                    importSeconds, listed, importSeconds / boundSeconds);
        // Both conditions are needed, since a click can come too late to stop the import.
        if (cancelledAt >= 0 && !completed) {
            std::printf("  Cancel to the dialog gone:             %.3f s  [target: a fraction of a second]  %s, %d temporary files left beyond the window's list\n",
                        double(goneAt - cancelledAt) / 1e9, dialogGone ? "dialog gone" : "DIALOG STILL THERE", leftOver);
        } else {
            std::printf("  Cancel: the import ended before it could be cancelled (%.3f s)\n", double(goneAt) / 1e9);
        }
        // Only correctness decides the exit status, not the timings: the window must list as many
        // movies as the plain scan, and a second import that did not complete must leave neither
        // dialog nor extra files.
        status = listed == movies && (completed || (dialogGone && leftOver == 0)) ? 0 : 1;
        window.OnClose();
    }
    // The window lives in the block above, so it is already destroyed when the application object
    // shuts down.
    app.ExitInstance();
    return status;
}
