// Opening containers against the back ends' own extraction of the same
// members, each figure next to its bound measured in the same run:
//  - a solid 7z of many members: our listing and unpacking (libarchive)
//    against `7zz x -so` (bound: 1x);
//  - a solid NSIS installer, of a repetitive and of a denser payload:
//    ours (7-Zip out of process) against 7-Zip's own listing and
//    extraction, `7zz l` + `7zz x -so` (bound: 1x), against the
//    extraction alone, and against the listing and the extraction read
//    through a pipe (as we read it; 7-Zip writing to /dev/null copies
//    nothing at all);
//  - a collector's disc image (four projectors beside large media files of
//    random bytes), 128 MiB and, with TORVANE_BENCH_LARGE_IMAGE set, 1 GiB:
//    the command line's `list --json` against `bsdtar -xOf` (bound: 1.5x),
//    and the same files in a solid LZMA NSIS installer against `7zz x -so`
//    (bound: 1.2x), each with its peak memory beside 64 MiB and the
//    largest movie;
//  - an ISO image of projectors: the walk through its members, and the
//    command line's whole `list --json` against `bsdtar -xOf` (bound: 2x);
//    the search of the image itself for containers is timed on its own,
//    and a plain read of the image is printed for scale.
// Beside each listing, what reading each movie's digests and needed files
// adds to it (run in process with and without them; bound: 1.1x).
// Each time is the fastest of three runs, ours and the back end's alike.
// Usage: torvane-bench-containers [ISO MiB, default 128]. Data are built in
// a temporary folder with Debian's tools (7zip, nsis, xorriso,
// libarchive-tools) and removed afterwards.

#include "ListingCost.h"
#include "containers/BoundedProcess.h"
#include "containers/ContainerFinder.h"
#include "containers/ContainerOpener.h"
#include "containers/ContainerWalk.h"
#include "support/PeakMemory.h"
#include "support/ProjectorWriter.h"
#include "support/SwfWriter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace torvane;
using namespace torvane::test;

namespace {

bool Run(const QString &folder, const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStandardPaths::findExecutable(program), arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The fastest of three runs of `once` (milliseconds, or -1 when a run
// failed): on a shared machine the fastest run is the one least disturbed.
template <typename Once>
qint64 BestOfThree(Once once)
{
    qint64 best = -1;
    for (int run = 0; run < 3; ++run) {
        const qint64 ms = once();
        if (ms < 0)
            return -1;
        best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}

// Milliseconds of the tool's own run, its output going to /dev/null.
qint64 ToolMs(const QString &folder, const QString &program, const QStringList &arguments)
{
    return BestOfThree([&] {
        QElapsedTimer timer;
        timer.start();
        return Run(folder, program, arguments) ? timer.elapsed() : qint64{-1};
    });
}

// Milliseconds of the tool's run with its output read through a pipe, as
// any caller that wants the bytes reads them.
qint64 PipedToolOnceMs(const QString &folder, const QString &program, const QStringList &arguments)
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStandardPaths::findExecutable(program), arguments);
    while (process.waitForReadyRead(-1))
        process.readAllStandardOutput();
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    return timer.elapsed();
}

qint64 PipedToolMs(const QString &folder, const QString &program, const QStringList &arguments)
{
    return BestOfThree([&] { return PipedToolOnceMs(folder, program, arguments); });
}

bool Write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Compressible bytes that are no run of one value.
QByteArray Payload(qsizetype size, uint32_t seed)
{
    QByteArray bytes(size, '\0');
    uint32_t state = seed * 2654435761u + 1;
    for (qsizetype i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        bytes[i] = static_cast<char>("abcdefgh"[(state >> 16) & 7]);
    }
    return bytes;
}

// Milliseconds to open the container at the start of `path` and unpack
// every member; the members' total in `bytes`.
qint64 OursOnceMs(const QString &path, ContainerFormat format, int64_t &bytes)
{
    QElapsedTimer timer;
    timer.start();
    QString error;
    const qint64 size = QFileInfo(path).size();
    auto container = OpenContainer(format, ContainerBytes::InFile(path, 0, size), int64_t{256} << 20, error);
    if (!container) {
        std::printf("  cannot open: %s\n", qPrintable(error));
        return -1;
    }
    bytes = 0;
    for (const ContainerMember &member : container->members()) {
        if (const auto content = container->unpack(member, int64_t{256} << 20))
            bytes += content->size();
    }
    return timer.elapsed();
}

qint64 OursMs(const QString &path, ContainerFormat format, int64_t &bytes)
{
    return BestOfThree([&] { return OursOnceMs(path, format, bytes); });
}

// Reads the file once in 1 MiB pieces; the bytes read.
int64_t ReadWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return 0;
    QByteArray piece(1 << 20, Qt::Uninitialized);
    int64_t total = 0;
    for (qint64 got; (got = file.read(piece.data(), piece.size())) > 0;)
        total += got;
    return total;
}

void Report(const char *label, qint64 ours, qint64 tool, double bound, int64_t bytes)
{
    std::printf("%-34s ours %6lld ms  back end %6lld ms  ratio %.2f (bound %.1f)  %lld MiB\n", label,
                static_cast<long long>(ours), static_cast<long long>(tool),
                tool > 0 ? double(ours) / double(tool) : 0.0, bound, static_cast<long long>(bytes >> 20));
}

class Discard : public ContainerVisitor {
public:
    void visitMember(const QStringList &, const QString &, const QByteArray &bytes, const ContainerSpot &) override
    {
        total += bytes.size();
    }
    QList<ContainerSpot> visitStoredMember(const QStringList &, const QString &, const QString &,
                                           const ByteRange &range, const ContainerSpot &) override
    {
        total += range.length;
        return {};
    }
    int64_t total = 0;
};

// Letters of a well-mixed generator: about 3 bits of information per byte.
QByteArray DenserPayload(qsizetype size, uint32_t seed)
{
    QByteArray bytes(size, '\0');
    uint64_t state = 0x9e3779b97f4a7c15ull * (seed + 1);
    for (qsizetype i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        bytes[i] = static_cast<char>("abcdefgh"[state >> 61]);
    }
    return bytes;
}

// A solid LZMA installer of files/<prefix>0..49.bin: our listing and
// unpacking of its NSIS data against 7-Zip's own listing and extraction.
void BenchSolidNsis(const QString &f, const char *label, const char *prefix)
{
    QByteArray script = "OutFile \"setup.exe\"\nSetCompressor /SOLID lzma\nRequestExecutionLevel user\nSection\n"
                        "SetOutPath \"$INSTDIR\"\n";
    for (int i = 0; i < 50; ++i)
        script += QString("File \"files\\%1%2.bin\"\n").arg(prefix).arg(i).toUtf8();
    script += "SectionEnd\n";
    Write(f + "/setup.nsi", script);
    if (!Run(f, "makensis", {"-V1", "setup.nsi"}))
        return;
    int64_t bytes = 0;
    const QByteArray exe = [&] { QFile file(f + "/setup.exe"); file.open(QIODevice::ReadOnly); return file.readAll(); }();
    const QList<ContainerSpot> spots = FindContainers(ByteView(QByteArrayView(exe)));
    if (spots.isEmpty())
        return;
    QFile nsis(f + "/setup.nsis");
    nsis.open(QIODevice::WriteOnly);
    nsis.write(exe.mid(spots.first().offset, spots.first().length));
    nsis.close();
    const qint64 ours = OursMs(f + "/setup.nsis", ContainerFormat::Nsis, bytes);
    const qint64 list = ToolMs(f, "7zz", {"l", "-slt", "-ba", "setup.exe"});
    const qint64 extract = ToolMs(f, "7zz", {"x", "-so", "setup.exe"});
    Report(label, ours, list + extract, 1.0, bytes);
    Report("  against the extraction alone", ours, extract, 1.0, bytes);
    const qint64 piped = PipedToolMs(f, "7zz", {"x", "-so", "setup.exe"});
    Report("  against list + extraction piped", ours, list + piped, 1.0, bytes);
}

// One run of `program` with `arguments`, its output to /dev/null: the
// milliseconds it took (-1 when it failed) and its peak resident size.
struct Measured {
    qint64 ms = -1;
    int64_t peakBytes = 0;
};

Measured RunMeasuredOnce(const QString &folder, const QString &program, const QStringList &arguments)
{
    QList<QByteArray> owned{QFile::encodeName(program)};
    for (const QString &argument : arguments)
        owned.push_back(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (QByteArray &argument : owned)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const QByteArray where = QFile::encodeName(folder);
    QElapsedTimer timer;
    timer.start();
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        if (::chdir(where.constData()) == 0)
            ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    Measured measured;
    int status = 0;
    rusage usage {};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return measured;
    measured.ms = timer.elapsed();
    measured.peakBytes = int64_t{usage.ru_maxrss} * 1024;
    return measured;
}

// The fastest of three runs, with the largest peak of the three.
Measured RunMeasured(const QString &folder, const QString &program, const QStringList &arguments)
{
    Measured best;
    for (int run = 0; run < 3; ++run) {
        const Measured once = RunMeasuredOnce(folder, program, arguments);
        if (once.ms < 0)
            return once;
        best.ms = best.ms < 0 ? once.ms : std::min(best.ms, once.ms);
        best.peakBytes = std::max(best.peakBytes, once.peakBytes);
    }
    return best;
}

// Bytes no compressor shrinks, fast: a collector's video, sound and data.
bool WriteNoise(const QString &path, int64_t size, uint64_t seed)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray piece(4 << 20, Qt::Uninitialized);
    uint64_t state = 0x9e3779b97f4a7c15ull * (seed + 1);
    for (int64_t left = size; left > 0;) {
        auto *words = reinterpret_cast<uint64_t *>(piece.data());
        for (qsizetype i = 0; i < piece.size() / 8; ++i) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            words[i] = state;
        }
        const qint64 n = std::min<int64_t>(left, piece.size());
        if (file.write(piece.constData(), n) != n)
            return false;
        left -= n;
    }
    return true;
}

// A collector's disc: four projectors of 4 MiB beside large media files of
// random bytes, `mib` MiB in all, in folder `cd`. The largest movie's size
// in `largestMovie`.
bool WriteCollectorsFiles(const QString &cd, int64_t mib, int64_t &largestMovie)
{
    QDir().mkpath(cd + "/media");
    const QByteArray movie = ColouredRectangleMovie({0, 2000, 0, 2000}, {0, 0, 0}, {9, 9, 9}, 12, true);
    largestMovie = movie.size();
    for (int i = 0; i < 4; ++i) {
        ProjectorWriter projector;
        projector.prefix(FakeProgramBytes(4 << 20, uint32_t(i + 1))).movie(movie);
        if (!Write(cd + QString("/game%1.exe").arg(i), projector.bytes()))
            return false;
    }
    int64_t left = (mib - 16) << 20;
    for (int i = 0; left > 0; ++i) {
        const int64_t size = std::min<int64_t>(left, int64_t{96} << 20);
        if (!WriteNoise(cd + QString("/media/clip%1.mpg").arg(i), size, uint64_t(i)))
            return false;
        left -= size;
    }
    return true;
}

void ReportWithMemory(const char *label, const Measured &ours, qint64 tool, double bound, int64_t largestMovie)
{
    const int64_t memoryBound = (int64_t{64} << 20) + largestMovie;
    std::printf("%-34s ours %6lld ms  back end %6lld ms  ratio %.2f (bound %.1f)  peak %lld MiB (bound %.1f MiB)\n",
                label, static_cast<long long>(ours.ms), static_cast<long long>(tool),
                tool > 0 ? double(ours.ms) / double(tool) : 0.0, bound, static_cast<long long>(ours.peakBytes >> 20),
                double(memoryBound) / double(1 << 20));
}

// The command line's listing of a collector's disc image of `mib` MiB
// against `bsdtar -xOf` reading every member once.
void BenchCollectorsImage(const QString &f, const QString &cli, int64_t mib)
{
    const QString cd = f + QString("/disc%1").arg(mib);
    int64_t largestMovie = 0;
    if (!WriteCollectorsFiles(cd, mib, largestMovie))
        return;
    const QString iso = QString("disc%1.iso").arg(mib);
    const bool made = Run(f, "xorriso", {"-as", "mkisofs", "-quiet", "-R", "-J", "-o", iso, cd});
    QDir(cd).removeRecursively();
    if (!made)
        return;
    const qint64 tool = ToolMs(f, "bsdtar", {"-xOf", iso});
    const Measured ours = RunMeasured(f, cli, {"list", "--json", iso});
    const QByteArray label = QString("disc image of %1 MiB (list --json)").arg(mib).toUtf8();
    ReportWithMemory(label.constData(), ours, tool, 1.5, largestMovie);
    bench::PrintListingCost(label.constData(), bench::MeasureListingCost(f + "/" + iso));
    QFile::remove(f + "/" + iso);
}

// The same files in a solid LZMA NSIS installer, against `7zz x -so`.
void BenchCollectorsInstaller(const QString &f, const QString &cli, int64_t mib)
{
    const QString cd = f + "/installer";
    int64_t largestMovie = 0;
    if (!WriteCollectorsFiles(cd, mib, largestMovie))
        return;
    QByteArray script = "OutFile \"collector.exe\"\nSetCompressor /SOLID lzma\nRequestExecutionLevel user\n"
                        "Section\nSetOutPath \"$INSTDIR\"\nFile /r \"installer\\*\"\nSectionEnd\n";
    Write(f + "/collector.nsi", script);
    const bool made = Run(f, "makensis", {"-V1", "collector.nsi"});
    QDir(cd).removeRecursively();
    if (!made)
        return;
    const qint64 tool = PipedToolMs(f, "7zz", {"x", "-so", "collector.exe"});
    const Measured ours = RunMeasured(f, cli, {"list", "--json", "collector.exe"});
    const QByteArray label = QString("solid NSIS of %1 MiB (list --json)").arg(mib).toUtf8();
    ReportWithMemory(label.constData(), ours, tool, 1.2, largestMovie);
    bench::PrintListingCost(label.constData(), bench::MeasureListingCost(f + "/collector.exe"));
    QFile::remove(f + "/collector.exe");
}

} // namespace

int main(int argc, char **argv)
{
    const qsizetype isoMib = argc > 1 ? std::atoi(argv[1]) : 128;
    const QString cli = QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath() + "/torvane-cli";
    QTemporaryDir dir;
    qputenv("TMPDIR", dir.path().toLocal8Bit());
    const QString f = dir.path();

    // A collector's disc and installer, as a new user lists them.
    if (QFileInfo(cli).isExecutable()) {
        BenchCollectorsImage(f, cli, 128);
        if (qEnvironmentVariableIsSet("TORVANE_BENCH_LARGE_IMAGE"))
            BenchCollectorsImage(f, cli, 1024);
        else
            std::printf("  (set TORVANE_BENCH_LARGE_IMAGE=1 for the 1 GiB image)\n");
        BenchCollectorsInstaller(f, cli, 96);
    }

    // Solid 7z: 200 members of 256 KiB.
    QDir(f).mkdir("files");
    for (int i = 0; i < 200; ++i)
        Write(f + QString("/files/m%1.bin").arg(i), Payload(256 << 10, uint32_t(i)));
    if (Run(f, "7zz", {"a", "-bso0", "-ms=on", "-mx=5", "solid.7z", "files"})) {
        int64_t bytes = 0;
        const qint64 ours = OursMs(f + "/solid.7z", ContainerFormat::SevenZip, bytes);
        Report("solid 7z, 200 members", ours, ToolMs(f, "7zz", {"x", "-so", "solid.7z"}), 1.0, bytes);
    }

    // Solid NSIS: 50 members of 256 KiB, once of the repetitive payload
    // (7-Zip decodes it so fast that starting the helpers weighs), once of
    // bytes LZMA cannot shrink below 3 bits each (the decoding weighs, as
    // in a real installer).
    for (int i = 0; i < 50; ++i)
        Write(f + QString("/files/t%1.bin").arg(i), DenserPayload(256 << 10, uint32_t(i)));
    BenchSolidNsis(f, "solid NSIS, 50 members", "m");
    BenchSolidNsis(f, "solid NSIS, 50 denser members", "t");

    // ISO of projectors: 8 MiB each.
    QDir(f).mkdir("cd");
    const QByteArray movie = ColouredRectangleMovie({0, 2000, 0, 2000}, {0, 0, 0}, {9, 9, 9}, 12, true);
    for (qsizetype i = 0; i < isoMib / 8; ++i) {
        ProjectorWriter projector;
        projector.prefix(FakeProgramBytes(8 << 20, uint32_t(i + 1))).movie(movie);
        Write(f + QString("/cd/game%1.exe").arg(i), projector.bytes());
    }
    QDir(f + "/files").removeRecursively();
    if (Run(f, "xorriso", {"-as", "mkisofs", "-quiet", "-R", "-J", "-o", "disc.iso", "cd"})) {
        QDir(f + "/cd").removeRecursively();
        const qint64 tool = ToolMs(f, "bsdtar", {"-xOf", "disc.iso"});
        QFile iso(f + "/disc.iso");
        iso.open(QIODevice::ReadOnly);
        ResetPeakResidentSize();
        const int64_t before = PeakResidentSize();
        QElapsedTimer timer;
        timer.start();
        // The walk reads the image in place; the search for containers
        // needs its bytes, mapped here as the scan maps a source.
        uchar *mapped = iso.map(0, iso.size());
        Discard discard;
        WalkContainers(ByteView(mapped, iso.size()), iso.fileName(), discard);
        const qint64 ours = timer.elapsed();
        Report("ISO of projectors (walk)", ours, tool, 2.0, discard.total);
        std::printf("  peak RSS +%lld MiB\n", static_cast<long long>((PeakResidentSize() - before) >> 20));
        timer.restart();
        const qsizetype spots = FindContainers(ByteView(mapped, iso.size())).size();
        std::printf("  of which the search of the image itself: %lld ms (%lld containers)\n",
                    static_cast<long long>(timer.elapsed()), static_cast<long long>(spots));
        if (QFileInfo(cli).isExecutable()) {
            const qint64 listed = ToolMs(f, cli, {"list", "--json", "disc.iso"});
            const qint64 backEnd = ToolMs(f, "bsdtar", {"-xOf", "disc.iso"});
            Report("ISO of projectors (list --json)", listed, backEnd, 2.0, iso.size());
            bench::PrintListingCost("ISO of projectors", bench::MeasureListingCost(iso.fileName()));
            // The listing reads the image once (its files through the back
            // end, the rest of its own bytes around them): that much
            // reading alone, for scale.
            timer.restart();
            const int64_t read = ReadWhole(iso.fileName());
            std::printf("  one plain read of the image: %lld ms, ratio %.2f to the back end (%lld MiB)\n",
                        static_cast<long long>(timer.elapsed()), backEnd > 0 ? double(timer.elapsed()) / double(backEnd) : 0.0,
                        static_cast<long long>(read >> 20));
        } else {
            std::printf("  %s is not built: no figure for the command line\n", qPrintable(cli));
        }
    }
    return 0;
}
