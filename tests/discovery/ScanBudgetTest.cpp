// The work one source may cost grows with its size: overlapping and nested
// movies that would multiply what the scan decodes, walks and copies stop
// it at a bound, which is reported once; sound sources never meet one.

#include "discovery/ExeScanner.h"

#include "common/StopRequest.h"
#include "support/CaseName.h"
#include "support/PrivateTempFolder.h"
#include "support/ProjectorWriter.h"
#include "support/SwfWriter.h"
#include "support/TestDialogs.h"

#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

#include <zlib.h>

#include <ostream>

using namespace torvane;
using namespace torvane::test;

namespace {

class CountingSink final : public MovieSink {
public:
    bool accept(embed_headinf &record) override
    {
        ++accepted;
        kept += record.extent;
        return true;
    }
    int accepted = 0;
    int64_t kept = 0;
};

QByteArray Le16(uint16_t v)
{
    QByteArray out(2, '\0');
    qToLittleEndian(v, out.data());
    return out;
}

QByteArray Le32(uint32_t v)
{
    QByteArray out(4, '\0');
    qToLittleEndian(v, out.data());
    return out;
}

// One raw deflate stream (no zlib header) of `zeros` zero bytes, final.
QByteArray RawDeflateOfZeros(int64_t zeros)
{
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    const QByteArray block(1 << 20, '\0');
    QByteArray out;
    char piece[1 << 16];
    for (int64_t left = zeros; left >= 0; left -= block.size()) {
        const qsizetype n = qsizetype(std::min<int64_t>(left, block.size()));
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(block.constData()));
        z.avail_in = uInt(n);
        const int flush = left <= block.size() ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = reinterpret_cast<Bytef *>(piece);
            z.avail_out = sizeof piece;
            deflate(&z, flush);
            out.append(piece, qsizetype(sizeof piece - z.avail_out));
        } while (z.avail_out == 0);
        if (flush == Z_FINISH)
            break;
    }
    deflateEnd(&z);
    return out;
}

// `count` zlib headers, each opening a stored block that spans every header
// after it, so that all of them run into one shared deflate stream of
// zeros: each candidate inflates the whole of it.
QByteArray OverlappingZlibHeaders(int count, int64_t zeros)
{
    constexpr int kPerHeader = 8 + 2 + 5;
    QByteArray bytes;
    const QByteArray tail = RawDeflateOfZeros(zeros);
    // The largest length the plausibility bound lets every candidate claim.
    const auto declared = uint32_t(std::min<int64_t>(5 * (int64_t(count) * kPerHeader + tail.size()), INT32_MAX));
    for (int i = 0; i < count; ++i) {
        const auto span = uint16_t((count - 1 - i) * kPerHeader);
        bytes += QByteArray("CWS\x0A", 4) + Le32(declared) + QByteArray("\x78\x01", 2);
        bytes += QByteArray(1, '\0') + Le16(span) + Le16(uint16_t(~span));
    }
    return bytes + tail;
}

// `levels` plain movies, each the only tag of the one before: every movie
// holds all the ones after it, so copying each copies the rest again.
QByteArray NestedPlainMovies(int levels)
{
    const QByteArray head = SwfWriter().body();  // rectangle, rate, count: no tags yet
    constexpr int kLongTagHeader = 6;
    const QByteArray innermost = SwfWriter().end().bytes();
    QList<int64_t> lengths(levels);
    int64_t length = innermost.size();
    for (int i = levels - 1; i >= 0; --i) {
        length += 8 + head.size() + kLongTagHeader + 2;
        lengths[i] = length;
    }
    QByteArray bytes;
    for (int i = 0; i < levels; ++i) {
        const int64_t inner = i + 1 < levels ? lengths[i + 1] : innermost.size();
        bytes += QByteArray("FWS\x0A", 4) + Le32(uint32_t(lengths[i])) + head;
        bytes += Le16(uint16_t((777u << 6) | 0x3F)) + Le32(uint32_t(inner));
    }
    bytes += innermost;
    bytes += QByteArray(2 * levels, '\0');  // the End tag of every level
    return bytes;
}

struct BudgetCase {
    const char *name;
    QByteArray (*source)();
    ScanLimit limit;
};
void PrintTo(const BudgetCase &c, std::ostream *os) { *os << c.name; }

QByteArray Overlapping() { return OverlappingZlibHeaders(4300, 1 << 20); }
QByteArray Nested() { return NestedPlainMovies(20000); }
QByteArray Sound()
{
    ProjectorWriter projector;
    projector.prefix(FakeProgramBytes(200000));
    for (int i = 0; i < 20; ++i) {
        projector.movie(SwfWriter().compressed().tag(kTagDefineShape, QByteArray(400000, char(i))).end().bytes());
        projector.movie(SwfWriter().lzma().tag(kTagDefineShape, QByteArray(400000, char(i))).end().bytes());
    }
    return projector.bytes();
}

class WorkBound : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(WorkBound, StopsTheScanAtTheBoundItNames)
{
    const BudgetCase &c = GetParam();
    const QByteArray bytes = c.source();
    CountingSink sink;
    const auto *begin = reinterpret_cast<const uint8_t *>(bytes.constData());
    EXPECT_EQ(ScanMoviesInBytes(begin, begin + bytes.size(), bytes.size(), sink), c.limit);
    EXPECT_LE(sink.kept, ScanBudget::kKeptPerByte * bytes.size() + ScanBudget::kBytesFloor);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, WorkBound,
    ::testing::Values(BudgetCase{.name = "OverlappingZlibHeadersSharingOneStream", .source = &Overlapping,
                                 .limit = ScanLimit::Decoded},
                      BudgetCase{.name = "TwentyThousandNestedPlainMovies", .source = &Nested,
                                 .limit = ScanLimit::Kept},
                      BudgetCase{.name = "FortyHighlyCompressedMoviesMeetNoBound", .source = &Sound,
                                 .limit = ScanLimit::None}),
    CaseName());

class ScanLimitReport : public PrivateTempFolder {
protected:
    TestDialogs dialogs;
};

TEST_F(ScanLimitReport, IsShownOnceNamingTheSourceAndTheMoviesFoundAreKept)
{
    MovieList list;
    const QString source = writeSource(NestedPlainMovies(300) + NestedPlainMovies(20000));
    FindMoviesInExe(source, &list);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.contains(source));
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("stopped early")));
    EXPECT_EQ(dialogs.messages[0].style, unsigned(MB_OK | MB_ICONWARNING));
    EXPECT_GT(list.size(), 300);
    EXPECT_LT(list.size(), 20300);
    for (const embed_headinf &movie : std::as_const(list))
        EXPECT_EQ(QFileInfo(movie.temp_path).size(), movie.extent);
    ClearMovieList(&list);
}

TEST(ScanStop, RequestedBeforeTheScanListsNothing)
{
    const QByteArray bytes = SwfWriter().end().bytes() + SwfWriter().compressed().end().bytes();
    CountingSink sink;
    const auto *begin = reinterpret_cast<const uint8_t *>(bytes.constData());
    RequestStop();
    ScanMoviesInBytes(begin, begin + bytes.size(), bytes.size(), sink);
    ClearStopRequest();
    EXPECT_EQ(sink.accepted, 0);
    ScanMoviesInBytes(begin, begin + bytes.size(), bytes.size(), sink);
    EXPECT_EQ(sink.accepted, 2);
}

} // namespace
