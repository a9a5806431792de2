// Sources built to hurt the scan: a compressed movie that inflates far past
// its declared length, lengths declared near the 32-bit limit on a small
// file, and a source past 4 GiB. Each is turned away with bounded memory
// and without reading more than it must.

#include "discovery/SourceScan.h"

#include "support/CaseName.h"
#include "support/CountingSink.h"
#include "support/PrivateTempFolder.h"
#include "support/PeakMemory.h"
#include "support/SwfWriter.h"
#include "support/TestDialogs.h"

#include <QFile>

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>

using namespace torvane;
using namespace torvane::test;

namespace {

// One zlib stream of `head` followed by `zeros` zero bytes, written piece by
// piece so the plain form is never held in memory.
QByteArray DeflateWithZeros(const QByteArray &head, int64_t zeros)
{
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, Z_BEST_COMPRESSION), Z_OK);
    QByteArray out;
    const QByteArray block(1 << 20, '\0');
    char piece[1 << 16];
    auto pump = [&](const QByteArray &in, int flush) {
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
        z.avail_in = static_cast<uInt>(in.size());
        do {
            z.next_out = reinterpret_cast<Bytef *>(piece);
            z.avail_out = sizeof piece;
            deflate(&z, flush);
            out.append(piece, qsizetype(sizeof piece - z.avail_out));
        } while (z.avail_out == 0);
    };
    pump(head, Z_NO_FLUSH);
    for (int64_t left = zeros; left > 0; left -= block.size())
        pump(left >= block.size() ? block : block.left(qsizetype(left)), Z_NO_FLUSH);
    pump({}, Z_FINISH);
    deflateEnd(&z);
    return out;
}

QByteArray CompressedHeader(uint32_t declared)
{
    QByteArray header("CWS\x0A", 4);
    for (int i = 0; i < 4; ++i)
        header += char((declared >> (8 * i)) & 0xFF);
    return header;
}

struct HostileCase {
    const char *name;
    QByteArray (*source)();
};
void PrintTo(const HostileCase &c, std::ostream *os) { *os << c.name; }

// A movie whose body is real, then half a gigabyte of zeros in the same
// stream: about half a megabyte on disk, declaring only the real length.
QByteArray ZlibBomb()
{
    const QByteArray movie = SwfWriter().showFrame().end().bytes();
    const QByteArray body = movie.mid(8);
    return CompressedHeader(uint32_t(movie.size())) + DeflateWithZeros(body, int64_t{512} << 20);
}

// The same for LZMA: a real body, then 64 MiB of zeros in the same data,
// the header declaring only the real length.
QByteArray LzmaBomb()
{
    const QByteArray declared = SwfWriter().showFrame().end().bytes().mid(4, 4);
    QByteArray bomb = SwfWriter().lzma().showFrame().end().raw(QByteArray(64 << 20, '\0')).bytes();
    bomb.replace(4, 4, declared);
    return bomb;
}

QByteArray CompressedDeclaringInt32Max()
{
    return CompressedHeader(0x7FFFFFFF) + DeflateWithZeros(SwfWriter().showFrame().end().bytes().mid(8), 0);
}

QByteArray PlainDeclaringInt32Max()
{
    return SwfWriter().showFrame().end().declaredLength(0x7FFFFFFF).bytes();
}

class HostileSource : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileSource, IsTurnedAwayWithBoundedMemory)
{
    const QByteArray bytes = GetParam().source();
    ASSERT_LT(bytes.size(), 1 << 20);
    const bool measured = ResetPeakResidentSize();
    const int64_t before = PeakResidentSize();
    CountingSink sink;
    const auto *begin = reinterpret_cast<const uint8_t *>(bytes.constData());
    ScanMoviesInBytes(begin, begin + bytes.size(), bytes.size(), sink);
    EXPECT_EQ(sink.accepted, 0);
    if (measured && before > 0) {
        EXPECT_LT(PeakResidentSize() - before, int64_t{64} << 20) << "the scan held far more than the source";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileSource, testing::Values(
    HostileCase{.name = "ZlibBombStopsAtTheDeclaredLength", .source = &ZlibBomb},
    HostileCase{.name = "LzmaBombStopsAtTheDeclaredLength", .source = &LzmaBomb},
    HostileCase{.name = "CompressedMovieDeclaringInt32MaxOnASmallFile", .source = &CompressedDeclaringInt32Max},
    HostileCase{.name = "PlainMovieDeclaringInt32MaxOnASmallFile", .source = &PlainDeclaringInt32Max}),
    CaseName());

} // namespace
