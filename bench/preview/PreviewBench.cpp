// How fast the preview shows movies and how much memory it keeps.
//   start-up to the first rendered frame of a movie selected at once, with
//   the page's own milestones, beside an empty page loaded afterwards in a
//   fresh profile (what any page costs: a renderer and a load);
//   selection to first frame over 50 switches (median, worst);
//   memory (PSS and RSS) of the whole process tree, incl. Chromium's
//   processes, after every 50 of 200 switches.
// Targets: first frame <= 1.5 s, switch median <= 0.5 s, tree <= 800 MB and
// not growing.
#include "app/ShockwaveFlash.h"
#include "app/preview/PreviewHost.h"
#include "tests/app/preview/ShapeMovie.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using torvane::CShockwaveflash1;

namespace {

// Initialised before main() runs, so the start-up figures include building QApplication and the
// warm-up.
const auto s_start = std::chrono::steady_clock::now();
const QRect kArea(5, 45, 345, 230);

double secondsSinceStart()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - s_start).count();
}

// Waits in a nested event loop instead of sleeping, so that painting, signals and the page keep
// going meanwhile.
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Tests one pixel in the middle of the grabbed area (345 / 2 = 172, 230 / 2 = 115). Each channel
// may be off by 8, so a red of 255 also matches 247.
bool shows(QWidget &window, QColor colour)
{
    const QRgb pixel = window.grab(kArea).toImage().pixel(172, 115);
    return qAbs(qRed(pixel) - colour.red()) <= 8 && qAbs(qGreen(pixel) - colour.green()) <= 8
        && qAbs(qBlue(pixel) - colour.blue()) <= 8;
}

// Seconds until the area's centre shows `colour`; negative after 20 s.
double waitForColour(QWidget &window, QColor colour)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000) {
        if (shows(window, colour))
            return static_cast<double>(timer.nsecsElapsed()) / 1e9;
        // The pause sets the resolution: a result can be late by about 5 ms plus the time of one
        // grab.
        spin(5);
    }
    return -1;
}

struct Memory {
    double pssMiB = 0;
    double rssMiB = 0;
    int processes = 0;
};

// Reads the number after the first occurrence of `name`: "Pss:   1234 kB" gives 1234. A missing
// name gives 0. The colon in the name keeps longer ones such as "Pss_Anon:" from matching.
qint64 field(const QByteArray &text, const char *name)
{
    const qsizetype at = text.indexOf(name);
    if (at < 0)
        return 0;
    return text.mid(at + static_cast<qsizetype>(qstrlen(name))).trimmed().split(' ').value(0).toLongLong();
}

// This process and all its descendants (Chromium's zygote, renderers, GPU).
Memory treeMemory()
{
    // The tree grows from this process: a pid joins once its parent is in it.
    std::vector<qint64> tree{QCoreApplication::applicationPid()};
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    // A child can be listed before its parent, since names sort as text: "1000" comes before
    // "200". If 200 is our child and 1000 is its child, the first pass adds 200 and the second
    // 1000. The loop ends after a pass that adds nothing.
    bool grew = true;
    while (grew) {
        grew = false;
        for (const QString &name : pids) {
            bool ok = false;
            const qint64 pid = name.toLongLong(&ok);
            if (!ok || std::find(tree.begin(), tree.end(), pid) != tree.end())
                continue;
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            // The pid list is a snapshot, so a process may have ended since; it is passed over.
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray text = stat.readAll();
            // The program name stands in parentheses and may itself contain spaces or parentheses,
            // so splitting starts after the last one. From "42 (a b) S 7" this leaves "S" and "7",
            // and the parent is the second.
            const QList<QByteArray> rest = text.mid(text.lastIndexOf(')') + 2).split(' ');
            const qint64 parent = rest.value(1).toLongLong();
            if (std::find(tree.begin(), tree.end(), parent) != tree.end()) {
                tree.push_back(pid);
                grew = true;
            }
        }
    }
    Memory memory;
    for (qint64 pid : tree) {
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = rollup.readAll();
        // The kernel reports kB, hence the division. PSS shares out common pages among their
        // users, so its sum is fair, while the RSS sum counts such a page once for each process.
        memory.pssMiB += static_cast<double>(field(text, "Pss:")) / 1024.0;
        memory.rssMiB += static_cast<double>(field(text, "Rss:")) / 1024.0;
        ++memory.processes;
    }
    return memory;
}

// Seconds from now until an empty page has loaded in a profile of its own.
double emptyPageLoad()
{
    // Declared before the page so that it is destroyed after it, as Qt requires of a profile in
    // use.
    QWebEngineProfile profile;
    QWebEnginePage page(&profile);
    QEventLoop loop;
    QObject::connect(&page, &QWebEnginePage::loadFinished, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    page.setHtml(QStringLiteral("<!DOCTYPE html><html><body></body></html>"));
    // Ends the wait if the load never finishes; the result is then about 20 s, with no separate
    // sign of failure.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    CShockwaveflash1::WarmUp();
    double pageReady = -1;
    double rendered = -1;
    auto *host = torvane::preview::PreviewHost::existing();
    // Without a host both milestones stay at -1 and are printed that way.
    if (host) {
        QObject::connect(host, &torvane::preview::PreviewHost::ready, [&] {
            // Keeps the first signal only, as later switches may raise it again.
            if (pageReady < 0)
                pageReady = secondsSinceStart();
        });
        QObject::connect(host, &torvane::preview::PreviewHost::metadataLoaded, [&] {
            if (rendered < 0)
                rendered = secondsSinceStart();
        });
    }

    QTemporaryDir dir;
    // Neighbouring movies differ in colour, and none is white like the window, so neither an old
    // frame nor a bare background passes for the new movie.
    const QColor colours[] = {Qt::blue, Qt::red, Qt::darkGreen, Qt::magenta};
    QStringList movies;
    for (int i = 0; i < 4; ++i) {
        const QString path = dir.filePath(QStringLiteral("movie%1.swf").arg(i));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        // Widths run from 400 to 550, so the centre moves from x = 200 to x = 275. The shape spans
        // 100 to 300, so it covers the tested pixel in all four.
        file.write(torvane::test::ShapeMovie({400 + 50 * i, 300}, QRect(100, 100, 200, 100),
                                             colours[i]));
        movies << path;
    }

    QWidget window;
    window.setStyleSheet(QStringLiteral("background: white"));
    window.resize(988, 564);
    window.show();

    CShockwaveflash1 flash;
    // Each call tears down the old control and creates a new one, so a switch is timed with that
    // whole cycle. The zoom rectangle is in twips, 20 to a pixel: movie 1 gives 450 * 20 = 9000 by
    // 6000.
    auto select = [&](int i) {
        if (flash.IsWindow())
            flash.DestroyWindow();
        flash.Create(&window, kArea);
        flash.SetMovie(movies[i % 4]);
        flash.SetBackgroundColor(0xFFFFFF);
        flash.SetZoomRect(0, 0, (400 + 50 * (i % 4)) * 20, 300 * 20);
    };

    select(0);
    if (waitForColour(window, colours[0]) < 0) {
        std::fprintf(stderr, "preview-bench: the first movie never showed\n");
        return 1;
    }
    // Read before the empty page is loaded, which would otherwise add to it.
    const double firstFrame = secondsSinceStart();
    std::printf("first frame after start-up: %.2f s (target <= 1.5 s); page ready %.2f s, movie loaded %.2f s\n",
                firstFrame, pageReady, rendered);
    std::printf("empty page in a fresh profile, loaded afterwards: %.2f s\n", emptyPageLoad());
    std::fflush(stdout);

    std::vector<double> switches;
    int failures = 0;
    for (int i = 1; i <= 200; ++i) {
        QElapsedTimer timer;
        timer.start();
        select(i);
        // This value only tells success from failure. The recorded time comes from `timer`, which
        // also covers select().
        const double seconds = waitForColour(window, colours[i % 4]);
        if (seconds < 0)
            ++failures;
        else if (i <= 50)
            switches.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        if (i == 50) {
            std::sort(switches.begin(), switches.end());
            // With 50 sorted times, index 25 is the upper of the two middle ones.
            std::printf("switch to first frame over 50: median %.3f s, worst %.3f s (target median <= 0.5 s)\n",
                        switches[switches.size() / 2], switches.back());
        }
        if (i % 50 == 0) {
            // Gives processes and pages of earlier movies a second to wind down before memory is
            // measured.
            spin(1000);
            const Memory memory = treeMemory();
            std::printf("after %3d switches: tree PSS %.0f MiB, RSS %.0f MiB in %d processes\n", i,
                        memory.pssMiB, memory.rssMiB, memory.processes);
            std::fflush(stdout);
        }
    }
    std::printf("page swaps: %d, switches not shown: %d\n",
                torvane::preview::PreviewHost::existing()->pageSwaps(), failures);
    flash.DestroyWindow();
    // Missing a time or memory target does not change the exit status; only a switch that never
    // showed does.
    return failures == 0 ? 0 : 1;
}
