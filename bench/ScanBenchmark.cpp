// How fast the scan finds movies in a large source, next to a lower bound
// measured in the same run: read() through one reused 1 MiB buffer plus one
// SIMD pass over it for the signature letters. Writes two 1 GiB files (an
// executable-like one and a random one, each with planted movies) into a
// temporary folder, deletes them at the end, and checks that exactly the
// planted movies are found: by the scan itself, and end to end by
// `torvane-cli list --json` (time and peak memory of the whole process).
// Beside it, what reading each movie's digests and needed files adds to
// that listing (run in process with and without them).
// With --sparse GiB, a sparse file of that size instead, its movies near
// the end. First, the signature search alone over 256 MiB in memory by
// each of its ways, next to one plain pass that only reads the bytes.
//
// With --baseline-cli PATH, an earlier build's torvane-cli lists the same
// files in turn with ours, to show what a change costs in the same run.
// With --keep 1, the files stay in DIR for a profiler's runs.
//
// Usage: torvane-bench-scan [--size MiB] [--sparse GiB] [--repeat N] [--folder DIR] [--keep 1]
//                           [--baseline-cli PATH]

#include "ListingCost.h"
#include "discovery/SourceScan.h"
#include "discovery/LoadWholeFile.h"
#include "movies/SignatureSearchPaths.h"

#include "support/ProjectorWriter.h"
#include "support/SwfWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <emmintrin.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace torvane;
using namespace torvane::test;

namespace {

using Clock = std::chrono::steady_clock;

struct Planted {
    int64_t offset;
    bool compressed;
    int64_t inflated;  // body length once inflated
};

struct Found {
    int64_t offset;
    int32_t compressed;
};

// ---- Writing the sources ------------------------------------------------

uint64_t g_state = 0x9E3779B97F4A7C15ull;
uint64_t NextRandom()
{
    g_state ^= g_state << 13;
    g_state ^= g_state >> 7;
    g_state ^= g_state << 17;
    return g_state;
}

void FillRandom(std::vector<uint8_t> &chunk)
{
    for (size_t i = 0; i + 8 <= chunk.size(); i += 8) {
        const uint64_t r = NextRandom();
        std::memcpy(chunk.data() + i, &r, 8);
    }
}

// Code-like bytes, strings (some naming the signatures, as a player's own
// code does) and zero padding, in the proportions of a game executable.
void FillExecutableLike(std::vector<uint8_t> &chunk)
{
    static const uint8_t code[16] = {0x48, 0x8B, 0x89, 0xE8, 0x00, 0xFF, 0x45, 0x24,
                                     0x83, 0xC4, 0x0F, 0x85, 0x74, 0x5D, 0xC3, 0x90};
    static const char *const strings[] = {
        "Shockwave Flash", "GetProcAddress", "Macromedia Flash Player 10", "kernel32.dll",
        "Software\\Macromedia\\FlashPlayer", "SetWindowTextW", "LoadMovie", "ExitProcess"};
    // A player checks movie signatures, so its code names them now and then.
    static const char *const signatureStrings[] = {"FWS", "CWS", "cws fws"};
    size_t i = 0;
    while (i < chunk.size()) {
        const uint64_t r = NextRandom();
        const size_t left = chunk.size() - i;
        switch (r % 16) {
        case 0: {
            const char *s = (r >> 40) % 64 == 0 ? signatureStrings[(r >> 8) % 3]
                                                : strings[(r >> 8) % (sizeof strings / sizeof *strings)];
            const size_t n = std::min(left, std::strlen(s) + 1);
            std::memcpy(chunk.data() + i, s, n);
            i += n;
            break;
        }
        case 1: {
            const size_t n = std::min(left, size_t((r >> 8) % 512));
            std::memset(chunk.data() + i, 0, n);
            i += n;
            break;
        }
        default: {
            uint64_t bits = NextRandom();
            const size_t n = std::min(left, size_t{16});
            for (size_t k = 0; k < n; ++k, bits >>= 4)
                chunk[i + k] = code[bits & 15];
            i += n;
        }
        }
    }
}

QByteArray LargePlainMovie()
{
    QByteArray payload(3 << 20, '\0');
    for (qsizetype i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<char>(NextRandom());
    return SwfWriter().frameRect({0, 16000, 0, 12000, -1}).tag(kTagDefineShape, payload).showFrame().end().bytes();
}

QByteArray HighlyCompressedMovie()
{
    return SwfWriter().compressed().tag(kTagDefineShape, QByteArray(8 << 20, '\0')).showFrame().end().bytes();
}

enum class Filler { ExecutableLike, Random, Sparse };

bool WriteSource(const QString &path, int64_t size, Filler filler, std::vector<Planted> &planted)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (filler == Filler::Sparse) {
        if (::ftruncate(fd, size) != 0)
            return false;
    } else {
        std::vector<uint8_t> chunk(size_t{8} << 20);
        int64_t done = 0;
        while (done < size) {
            filler == Filler::Random ? FillRandom(chunk) : FillExecutableLike(chunk);
            const auto n = static_cast<size_t>(std::min<int64_t>(size - done, int64_t(chunk.size())));
            if (::write(fd, chunk.data(), n) != static_cast<ssize_t>(n))
                return false;
            done += static_cast<int64_t>(n);
        }
    }
    // A handful of movies, two of them at the projector's place at the end.
    const QByteArray tail = ColouredRectangleMovie({0, 11000, 0, 8000, -1}, {255, 255, 255}, {200, 0, 0}, 24, false);
    const QByteArray last = HighlyCompressedMovie();
    struct Plant {
        int64_t offset;
        QByteArray bytes;
        bool compressed;
        int64_t inflated;
    };
    const QByteArray big = LargePlainMovie();
    const QByteArray small = ColouredRectangleMovie({0, 6400, 0, 4800, -1}, {0, 0, 0}, {0, 200, 0}, 30, true);
    const int64_t end = size - last.size() - 8;
    // A sparse file holds its movies in its last 64 MiB: all of it is read
    // before they are found.
    const int64_t from = filler == Filler::Sparse ? size - (int64_t{64} << 20) : 0;
    const int64_t span = size - from;
    std::vector<Plant> plants = {
        {from + span / 7, big, false, big.size() - 8},
        {from + span / 3, small, true, SwfWriter().body().size()},
        {from + span / 2 + 12345, tail, false, tail.size() - 8},
        {end - tail.size() - 4096, tail, false, tail.size() - 8},
        {end, last, true, (8 << 20) + 13 + 6 + 2 + 2},
    };
    for (const Plant &p : plants) {
        if (::pwrite(fd, p.bytes.constData(), static_cast<size_t>(p.bytes.size()), p.offset) != p.bytes.size())
            return false;
        planted.push_back({p.offset, p.compressed, p.inflated});
    }
    const QByteArray trailer = ProjectorTrailer(static_cast<uint32_t>(last.size()));
    if (::pwrite(fd, trailer.constData(), 8, size - 8) != 8)
        return false;
    return ::close(fd) == 0;
}

void WarmPageCache(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    std::vector<uint8_t> buffer(size_t{4} << 20);
    while (::read(fd, buffer.data(), buffer.size()) > 0) {
    }
    ::close(fd);
}

// ---- The two measured runs, each in a child of its own --------------------

// The lower bound: fresh memory, read(), then one SSE2 pass that counts the
// positions spelling either signature in any case.
size_t SignaturePass(const uint8_t *p, size_t length);

size_t LowerBoundRun(const QString &path, double phase[2])
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    std::vector<uint8_t> buffer(size_t{1} << 20);
    size_t hits = 0;
    phase[0] = phase[1] = 0;
    for (;;) {
        const auto t0 = Clock::now();
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        const auto t1 = Clock::now();
        phase[0] += std::chrono::duration<double>(t1 - t0).count();
        if (n <= 0)
            break;
        hits += SignaturePass(buffer.data(), static_cast<size_t>(n));
        phase[1] += std::chrono::duration<double>(Clock::now() - t1).count();
    }
    ::close(fd);
    return hits;
}

size_t SignaturePass(const uint8_t *p, size_t done)
{
    const __m128i fold = _mm_set1_epi8(0x20);
    const __m128i f = _mm_set1_epi8('f'), c = _mm_set1_epi8('c'), w = _mm_set1_epi8('w'), s = _mm_set1_epi8('s');
    auto matches16 = [&](const uint8_t *q) {
        const __m128i x0 = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(q)), fold);
        const __m128i x1 = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(q + 1)), fold);
        const __m128i x2 = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(q + 2)), fold);
        const __m128i m = _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi8(x0, f), _mm_cmpeq_epi8(x0, c)),
                                        _mm_and_si128(_mm_cmpeq_epi8(x1, w), _mm_cmpeq_epi8(x2, s)));
        return static_cast<uint32_t>(_mm_movemask_epi8(m));
    };
    // The least work that still looks at every position: 32 at a time,
    // counting only where something matched.
    size_t hits = 0;
    for (size_t i = 0; i + 34 <= done; i += 32) {
        const uint32_t mask = matches16(p + i) | (matches16(p + i + 16) << 16);
        if (mask)
            hits += static_cast<size_t>(__builtin_popcount(mask));
    }
    return hits;
}

// ---- The search alone, in memory -------------------------------------------

// The least a pass over the bytes costs: one load and one OR per 16 bytes.
uint64_t ReadPass(const uint8_t *p, size_t length)
{
    __m128i acc = _mm_setzero_si128();
    for (size_t i = 0; i + 64 <= length; i += 64) {
        const auto *q = reinterpret_cast<const __m128i *>(p + i);
        acc = _mm_or_si128(acc, _mm_or_si128(_mm_or_si128(_mm_loadu_si128(q), _mm_loadu_si128(q + 1)),
                                             _mm_or_si128(_mm_loadu_si128(q + 2), _mm_loadu_si128(q + 3))));
    }
    return static_cast<uint64_t>(_mm_cvtsi128_si64(acc));
}

size_t CountSignatures(signature_search::SearchPath path, const uint8_t *p, const uint8_t *end)
{
    size_t hits = 0;
    for (const uint8_t *hit = signature_search::FindAnyMovieSignature(path, p, end); hit;
         hit = signature_search::FindAnyMovieSignature(path, hit + 1, end))
        ++hits;
    return hits;
}

// Best of five of each, over the same executable-like bytes.
void SearchAloneReport()
{
    using signature_search::SearchPath;
    std::vector<uint8_t> bytes(size_t{256} << 20);
    // The files written next are the same with or without this report.
    const uint64_t state = g_state;
    FillExecutableLike(bytes);
    g_state = state;
    const uint8_t *end = bytes.data() + bytes.size();
    auto best = [](auto work) {
        double seconds = 1e9;
        for (int i = 0; i < 5; ++i) {
            const auto t0 = Clock::now();
            work();
            seconds = std::min(seconds, std::chrono::duration<double>(Clock::now() - t0).count());
        }
        return seconds;
    };
    volatile uint64_t sink = 0;
    const double bound = best([&] { sink = sink + ReadPass(bytes.data(), bytes.size()); });
    const double gb = double(bytes.size()) / 1e9;
    std::printf("search alone, 256 MiB in memory, best of 5:\n  bound, one plain read pass: %.3f s  %.2f GB/s\n",
                bound, gb / bound);
    const struct {
        const char *name;
        SearchPath path;
    } paths[] = {{"SSSE3", SearchPath::Ssse3}, {"AVX2", SearchPath::Avx2}, {"chosen", SearchPath::Fastest}};
    for (const auto &p : paths) {
        if (!signature_search::Available(p.path)) {
            std::printf("  %-6s search: not available on this processor\n", p.name);
            continue;
        }
        size_t hits = 0;
        const double seconds = best([&] { hits = CountSignatures(p.path, bytes.data(), end); });
        std::printf("  %-6s search: %.3f s  %.2f GB/s  ratio to bound %.2f  (%zu hits)\n", p.name, seconds,
                    gb / seconds, seconds / bound, hits);
    }
}

class RecordingSink final : public MovieSink {
public:
    bool accept(embed_headinf &record) override
    {
        found.push_back({record.source_offset, record.info.compressed()});
        return true;
    }
    std::vector<Found> found;
};

// What FindMoviesInExe does, with the sink in place of the temp files.
std::vector<Found> ScanRun(const QString &path, double phase[2])
{
    RecordingSink sink;
    SourceReport report;
    if (!ScanMoviesInFile(path, sink, report))
        sink.found.clear();
    phase[0] = phase[1] = 0;
    return sink.found;
}

// Both over bytes already in memory, best of three: the scan's own cost
// next to the bare signature pass, free of page faults.
void InMemoryRun(const QString &path, double phase[2])
{
    SwfReader source;
    SourceReport report;
    if (!LoadWholeFile(source, path, report))
        return;
    phase[0] = phase[1] = 1e9;
    for (int i = 0; i < 3; ++i) {
        RecordingSink sink;
        const auto t0 = Clock::now();
        ScanMoviesInBytes(source.data, source.data + source.length, source.length, sink);
        const auto t1 = Clock::now();
        const size_t hits = SignaturePass(source.data, static_cast<size_t>(source.length));
        const auto t2 = Clock::now();
        if (hits == 0 && sink.found.empty())
            std::printf(" ");
        phase[0] = std::min(phase[0], std::chrono::duration<double>(t1 - t0).count());
        phase[1] = std::min(phase[1], std::chrono::duration<double>(t2 - t1).count());
    }
}

struct ChildResult {
    double seconds = 0;
    double cpu_seconds = 0;
    double phase[2] = {0, 0};
    long max_rss_kib = 0;
    std::vector<Found> found;
    size_t hits = 0;
};

// Runs `work` in a fresh child so its memory peak is its own.
template <typename Work>
ChildResult InChild(Work work)
{
    int fds[2];
    if (::pipe(fds) != 0)
        std::exit(2);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const auto t0 = Clock::now();
        ChildResult r;
        work(r);
        r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        const size_t count = r.found.size();
        (void)!::write(fds[1], &r.seconds, sizeof r.seconds);
        (void)!::write(fds[1], &r.hits, sizeof r.hits);
        (void)!::write(fds[1], r.phase, sizeof r.phase);
        (void)!::write(fds[1], &count, sizeof count);
        if (count)
            (void)!::write(fds[1], r.found.data(), count * sizeof(Found));
        ::_exit(0);
    }
    ::close(fds[1]);
    ChildResult r;
    size_t count = 0;
    auto readAll = [&](void *p, size_t n) {
        auto *b = static_cast<char *>(p);
        while (n > 0) {
            const ssize_t got = ::read(fds[0], b, n);
            if (got <= 0)
                return false;
            b += got;
            n -= static_cast<size_t>(got);
        }
        return true;
    };
    bool ok = readAll(&r.seconds, sizeof r.seconds) && readAll(&r.hits, sizeof r.hits) && readAll(r.phase, sizeof r.phase)
              && readAll(&count, sizeof count);
    if (ok && count) {
        r.found.resize(count);
        ok = readAll(r.found.data(), count * sizeof(Found));
    }
    ::close(fds[0]);
    int status = 0;
    struct rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    if (!ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench: a measuring child failed\n");
        std::exit(2);
    }
    r.max_rss_kib = usage.ru_maxrss;
    auto secs = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    r.cpu_seconds = secs(usage.ru_utime) + secs(usage.ru_stime);
    return r;
}

// An earlier build of torvane-cli to compare ours with; empty when none.
QString s_baselineCli;

struct CliRun {
    double seconds = 0;
    long max_rss_kib = 0;
    std::vector<int64_t> offsets;
};

// `torvane-cli list --json PATH` end to end, its temporary files in `temp`.
CliRun RunCli(const QString &cli, const QString &path, const QString &temp)
{
    int fds[2];
    if (::pipe(fds) != 0)
        std::exit(2);
    const auto t0 = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        ::setenv("TMPDIR", QFile::encodeName(temp).constData(), 1);
        const QByteArray program = QFile::encodeName(cli), source = QFile::encodeName(path);
        ::execl(program.constData(), program.constData(), "list", "--json", source.constData(), nullptr);
        ::_exit(127);
    }
    ::close(fds[1]);
    QByteArray json;
    char chunk[65536];
    for (ssize_t n; (n = ::read(fds[0], chunk, sizeof chunk)) > 0;)
        json.append(chunk, n);
    ::close(fds[0]);
    int status = 0;
    struct rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    CliRun run;
    run.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    run.max_rss_kib = usage.ru_maxrss;
    const QJsonArray movies = QJsonDocument::fromJson(json).object().value("movies").toArray();
    for (const QJsonValue &movie : movies)
        run.offsets.push_back(movie.toObject().value("offset").toInteger());
    return run;
}

bool Report(const char *label, const QString &path, int64_t size, const std::vector<Planted> &planted, int repeat,
            const QString &cli, const QString &temp)
{
    WarmPageCache(path);
    ChildResult bestBound, bestScan;
    bestBound.seconds = bestScan.seconds = 1e9;
    long peakRss = 0;
    ChildResult bestCpuBound, bestCpuScan;
    bestCpuBound.cpu_seconds = bestCpuScan.cpu_seconds = 1e9;
    CliRun bestCli, bestBaseline;
    bestCli.seconds = bestBaseline.seconds = 1e9;
    long cliPeakRss = 0;
    for (int i = 0; i < repeat; ++i) {
        ChildResult b = InChild([&](ChildResult &r) { r.hits = LowerBoundRun(path, r.phase); });
        ChildResult s = InChild([&](ChildResult &r) { r.found = ScanRun(path, r.phase); });
        peakRss = std::max(peakRss, s.max_rss_kib);
        if (b.seconds < bestBound.seconds)
            bestBound = b;
        if (s.seconds < bestScan.seconds)
            bestScan = s;
        bestCpuBound.cpu_seconds = std::min(bestCpuBound.cpu_seconds, b.cpu_seconds);
        bestCpuScan.cpu_seconds = std::min(bestCpuScan.cpu_seconds, s.cpu_seconds);
        if (QFile::exists(cli)) {
            CliRun c = RunCli(cli, path, temp);
            cliPeakRss = std::max(cliPeakRss, c.max_rss_kib);
            if (c.seconds < bestCli.seconds)
                bestCli = c;
        }
        if (!s_baselineCli.isEmpty()) {
            CliRun c = RunCli(s_baselineCli, path, temp);
            if (c.seconds < bestBaseline.seconds)
                bestBaseline = c;
        }
    }
    // Loading the whole file only works below 2 GiB.
    const bool inMemoryToo = size < (int64_t{2} << 30);
    ChildResult inMemory;
    if (inMemoryToo)
        inMemory = InChild([&](ChildResult &r) { InMemoryRun(path, r.phase); });
    const double gib = double(size) / double(1 << 30);
    const double gbps = double(size) / 1e9 / bestScan.seconds;
    const double ratio = bestScan.seconds / bestBound.seconds;
    int64_t largestInflated = 0;
    for (const Planted &p : planted)
        largestInflated = std::max(largestInflated, p.inflated);
    const double rssLimitMiB = double(largestInflated) / double(1 << 20) + 64.0;

    std::vector<Planted> sorted = planted;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Planted &a, const Planted &b) {
        return a.compressed != b.compressed ? !a.compressed : a.offset < b.offset;
    });
    bool exact = bestScan.found.size() == planted.size();
    for (size_t i = 0; exact && i < sorted.size(); ++i)
        exact = bestScan.found[i].offset == sorted[i].offset && (bestScan.found[i].compressed != 0) == sorted[i].compressed;
    const bool cliRan = bestCli.seconds < 1e9;
    bool cliExact = bestCli.offsets.size() == sorted.size();
    for (size_t i = 0; cliExact && i < sorted.size(); ++i)
        cliExact = bestCli.offsets[i] == sorted[i].offset;

    const double gb = double(size) / 1e9;
    std::printf("%s (%.2f GiB, %zu signature hits), best of %d:\n", label, gib, bestBound.hits, repeat);
    std::printf("  bound, read 1 MiB pieces + SIMD: %.3f s wall (%.3f + %.3f)  %.2f GB/s   cpu %.3f s\n",
                bestBound.seconds, bestBound.phase[0], bestBound.phase[1], gb / bestBound.seconds,
                bestCpuBound.cpu_seconds);
    std::printf("  streaming scan, both passes:     %.3f s wall  %.2f GB/s   cpu %.3f s   peak memory %.1f MiB\n",
                bestScan.seconds, gbps, bestCpuScan.cpu_seconds, double(peakRss) / 1024.0);
    std::printf("  ratio scan / bound: %.2f wall, %.2f cpu   [targets: ratio <= 1.5, >= 4 GB/s]\n",
                ratio, bestCpuScan.cpu_seconds / bestCpuBound.cpu_seconds);
    if (cliRan) {
        std::printf("  torvane-cli list --json, end to end: %.3f s wall  %.2f GB/s  ratio to bound %.2f  peak memory %.1f MiB"
                    "   [targets: ratio <= 1.5, memory <= 64 MiB + largest movie = %.0f MiB]  %s\n",
                    bestCli.seconds, gb / bestCli.seconds, bestCli.seconds / bestBound.seconds,
                    double(cliPeakRss) / 1024.0, rssLimitMiB, cliExact ? "listed exactly the planted ones" : "LIST MISMATCH");
    }
    if (cliRan && bestBaseline.seconds < 1e9) {
        std::printf("  earlier torvane-cli list --json, same run: %.3f s wall; ours / earlier %.2f"
                    "   [target: no more than the earlier build]  %s\n",
                    bestBaseline.seconds, bestCli.seconds / bestBaseline.seconds,
                    bestBaseline.offsets == bestCli.offsets ? "same movies listed" : "LISTS DIFFER");
    }
    if (cliRan)
        bench::PrintListingCost(label, bench::MeasureListingCost(path, repeat), repeat);
    if (inMemoryToo) {
        std::printf("  in memory (no page faults): scan passes %.3f s  %.2f GB/s, SIMD pass %.3f s  %.2f GB/s, ratio %.2f\n",
                    inMemory.phase[0], gb / inMemory.phase[0], inMemory.phase[1], gb / inMemory.phase[1],
                    inMemory.phase[0] / inMemory.phase[1]);
    }
    std::printf("  movies found %zu, planted %zu: %s\n", bestScan.found.size(), planted.size(),
                exact ? "exactly the planted ones" : "MISMATCH");
    if (!exact) {
        for (const Found &f : bestScan.found)
            std::printf("    found at %lld (%s)\n", static_cast<long long>(f.offset), f.compressed ? "CWS" : "FWS");
    }
    return exact && (!cliRan || cliExact);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int64_t sizeMiB = 1024;
    int64_t sparseGiB = 0;
    int repeat = 3;
    QString folder;
    bool keep = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--size")
            sizeMiB = std::atoll(argv[i + 1]);
        else if (option == "--sparse")
            sparseGiB = std::atoll(argv[i + 1]);
        else if (option == "--repeat")
            repeat = std::max(1, std::atoi(argv[i + 1]));
        else if (option == "--folder")
            folder = QFile::decodeName(argv[i + 1]);
        else if (option == "--baseline-cli")
            s_baselineCli = QFile::decodeName(argv[i + 1]);
        else if (option == "--keep")
            keep = std::atoi(argv[i + 1]) != 0;
    }
    QTemporaryDir dir(folder.isEmpty() ? QDir::tempPath() + "/torvane-bench-XXXXXX" : folder + "/torvane-bench-XXXXXX");
    if (!dir.isValid()) {
        std::fprintf(stderr, "bench: cannot create a temporary folder\n");
        return 2;
    }
    const QString cli = QCoreApplication::applicationDirPath() + "/torvane-cli";
    const QString temp = dir.filePath("temp");
    QDir().mkpath(temp);
    const int64_t size = sparseGiB > 0 ? sparseGiB << 30 : sizeMiB << 20;
    SearchAloneReport();
    std::fflush(stdout);
    bool ok = true;
    struct Source {
        const char *label;
        const char *file;
        Filler filler;
    };
    std::vector<Source> sources = {{"executable-like file", "exe-like.bin", Filler::ExecutableLike},
                                   {"random file", "random.bin", Filler::Random}};
    if (sparseGiB > 0)
        sources = {{"sparse file, movies in the last 64 MiB", "sparse.img", Filler::Sparse}};
    for (const Source &s : sources) {
        const QString path = dir.filePath(s.file);
        std::vector<Planted> planted;
        std::printf("writing %s ...\n", s.label);
        std::fflush(stdout);
        if (!WriteSource(path, size, s.filler, planted)) {
            std::fprintf(stderr, "bench: cannot write %s\n", qUtf8Printable(path));
            return 2;
        }
        ok = Report(s.label, path, size, planted, repeat, cli, temp) && ok;
        if (keep)
            std::printf("kept %s\n", qUtf8Printable(path));
        else
            QFile::remove(path);
    }
    dir.setAutoRemove(!keep);
    return ok ? 0 : 1;
}
