// Listing and extracting a source full of compressed movies: 100 zlib and
// 100 LZMA movies of real size (a few hundred KB decoded, compressing about
// as well as real movies do) behind a projector stub. Decoding throughput
// is printed next to zlib's and liblzma's own one-call decoders on the same
// streams, the cost of the re-compression that temporary files no longer
// pay next to it, and the peak memory next to its bound (largest decoded
// body + 64 MiB over what the loaded source takes).
//
// Usage: torvane-bench-compressed [--movies N]

#include "discovery/SourceScan.h"
#include "discovery/LoadWholeFile.h"
#include "movies/MovieRecord.h"

#include "support/PeakMemory.h"
#include "support/PrivateTempFolder.h"
#include "support/ProjectorWriter.h"
#include "support/SwfWriter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace torvane;
using namespace torvane::test;

namespace {

// Tags that compress about 2:1, like the shapes, bitmaps and code of a real
// movie: runs of words drawn from a small vocabulary, with random bytes.
QByteArray MovieBody(std::mt19937 &random, int size)
{
    QByteArray out(size, '\0');
    for (int i = 0; i < size;) {
        const auto r = static_cast<uint32_t>(random());
        if (r % 3 == 0) {
            out[i++] = char(r >> 8);
        } else {
            const int run = std::min<int>(int(4 + (r >> 8) % 12), size - i);
            for (int k = 0; k < run; ++k)
                out[i + k] = char('a' + ((r >> 16) + k * 7) % 23);
            i += run;
        }
    }
    return out;
}

struct Planted {
    QByteArray bytes;
    bool lzma;
};

double Seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// zlib's and liblzma's own decoders over the same streams, body by body.
double LibraryDecodeSeconds(const std::vector<Planted> &movies, bool lzma, int64_t &decoded)
{
    QElapsedTimer timer;
    timer.start();
    std::vector<uint8_t> out;
    for (const Planted &m : movies) {
        if (m.lzma != lzma)
            continue;
        const auto *p = reinterpret_cast<const uint8_t *>(m.bytes.constData());
        uint32_t declared = 0;
        std::memcpy(&declared, p + 4, 4);
        out.resize(declared - 8);
        if (!lzma) {
            uLongf n = uLongf(out.size());
            uncompress(out.data(), &n, p + 8, uLong(m.bytes.size() - 8));
            decoded += int64_t(n);
            continue;
        }
        lzma_filter filters[] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
        if (lzma_properties_decode(&filters[0], nullptr, p + 12, 5) != LZMA_OK)
            continue;
        lzma_stream s = LZMA_STREAM_INIT;
        if (lzma_raw_decoder(&s, filters) != LZMA_OK)
            continue;
        s.next_in = p + 17;
        s.avail_in = size_t(m.bytes.size() - 17);
        s.next_out = out.data();
        s.avail_out = out.size();
        if (lzma_code(&s, LZMA_RUN) != LZMA_STREAM_END && s.avail_out != 0)
            std::fprintf(stderr, "bench: liblzma did not decode a movie\n");
        decoded += int64_t(s.total_out);
        lzma_end(&s);
        free(filters[0].options);
    }
    return Seconds(timer);
}

// What writing a compressed movie's temporary file cost before: a full
// deflate of its body at zlib's default level.
double RecompressSeconds(const std::vector<Planted> &movies)
{
    QElapsedTimer timer;
    timer.start();
    for (const Planted &m : movies) {
        if (m.lzma)
            continue;
        (void)ZlibCompress(InflateMovieBody(m.bytes, 1 << 24));
    }
    return Seconds(timer);
}

class CountingSink final : public MovieSink {
public:
    bool accept(embed_headinf &record) override
    {
        ++movies;
        decoded += record.body_length;
        return true;
    }
    int movies = 0;
    int64_t decoded = 0;
};

} // namespace

int main(int argc, char **argv)
{
    int count = 200;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--movies")
            count = std::max(2, std::atoi(argv[i + 1]));
    }
    QTemporaryDir dir(QDir::tempPath() + "/torvane-bench-XXXXXX");
    if (!dir.isValid())
        return 2;
    qputenv("TMPDIR", QFile::encodeName(dir.path()));

    std::mt19937 random(14);
    std::vector<Planted> movies;
    ProjectorWriter projector;
    projector.prefix(FakeProgramBytes(2 << 20));
    int64_t largest = 0;
    for (int i = 0; i < count; ++i) {
        const int size = 150000 + int(random() % 300000u);
        const bool lzma = i % 2 == 1;
        SwfWriter w;
        lzma ? w.lzma() : w.compressed();
        const QByteArray movie = w.tag(kTagDefineShape, MovieBody(random, size)).showFrame().end().bytes();
        largest = std::max<int64_t>(largest, size + 40);
        movies.push_back({movie, lzma});
        projector.movie(movie).filler(FakeProgramBytes(1000, i));
    }
    const QByteArray bytes = projector.bytes();
    const QString source = dir.filePath("Compressed.exe");
    {
        QFile f(source);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return 2;
    }
    int64_t packed[2] = {0, 0};
    for (const Planted &m : movies)
        packed[m.lzma] += m.bytes.size();

    // Listing: the scan with a sink that keeps facts only.
    SwfReader loaded;
    SourceReport unread;
    LoadWholeFile(loaded, source, unread);
    ResetPeakResidentSize();
    const int64_t base = PeakResidentSize();
    QElapsedTimer timer;
    timer.start();
    CountingSink sink;
    ScanMoviesInBytes(loaded.data, loaded.data + loaded.length, loaded.length, sink);
    const double listSeconds = Seconds(timer);
    const int64_t listPeak = PeakResidentSize() - base;
    loaded.loaded.release();

    // Extracting: the scan writing every movie's temporary file.
    ResetPeakResidentSize();
    const int64_t extractBase = PeakResidentSize();
    timer.restart();
    MovieList list;
    FindMoviesInExe(source, &list);
    const double extractSeconds = Seconds(timer);
    const int64_t extractPeak = PeakResidentSize() - extractBase;
    int64_t written = 0;
    bool exact = list.size() == qsizetype(movies.size());
    for (qsizetype i = 0; exact && i < list.size(); ++i) {
        written += QFileInfo(list[i].temp_path).size();
        exact = ReadAll(list[i].temp_path) == movies[size_t(i)].bytes;
    }
    ClearMovieList(&list);

    int64_t zlibDecoded = 0, lzmaDecoded = 0;
    const double zlibSeconds = LibraryDecodeSeconds(movies, false, zlibDecoded);
    const double lzmaSeconds = LibraryDecodeSeconds(movies, true, lzmaDecoded);
    const double recompress = RecompressSeconds(movies);
    const double mb = 1e6;

    std::printf("%d compressed movies (%d zlib, %d LZMA), %.1f MB source, %.1f MB decoded\n", count,
                (count + 1) / 2, count / 2, double(bytes.size()) / mb, double(sink.decoded) / mb);
    std::printf("  list:    %.3f s  (%.0f MB/s decoded)   found %d\n", listSeconds,
                double(sink.decoded) / mb / listSeconds, sink.movies);
    std::printf("  extract: %.3f s  %.1f MB written (the movies' own %.1f MB)  %s\n", extractSeconds,
                double(written) / mb, double(packed[0] + packed[1]) / mb,
                exact ? "every file byte for byte" : "MISMATCH");
    std::printf("  bound, the libraries' own decoders on the same streams: zlib %.3f s (%.0f MB/s), "
                "liblzma %.3f s (%.0f MB/s), together %.3f s\n",
                zlibSeconds, double(zlibDecoded) / mb / zlibSeconds, lzmaSeconds, double(lzmaDecoded) / mb / lzmaSeconds,
                zlibSeconds + lzmaSeconds);
    std::printf("  ratio list / library decoding: %.2f\n", listSeconds / (zlibSeconds + lzmaSeconds));
    std::printf("  before: re-compressing the zlib movies' bodies for their temporary files alone took %.3f s\n",
                recompress);
    std::printf("  peak memory over the loaded source: list %.1f MiB, extract %.1f MiB "
                "(bound: largest decoded body + 64 MiB = %.1f MiB; extract also holds the source, %.1f MiB)\n",
                double(listPeak) / (1 << 20), double(extractPeak) / (1 << 20), double(largest) / (1 << 20) + 64,
                double(bytes.size()) / (1 << 20));
    return exact && sink.movies == count ? 0 : 1;
}
