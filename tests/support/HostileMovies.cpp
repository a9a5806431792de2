/*
 * Makes small inputs whose parts share the same bytes, so that work done per candidate adds up to
 * far more than the input's size. One builder chains stored deflate blocks into a common
 * compressed tail, which RawDeflateOfZeros supplies; the other wraps a movie in level after level
 * of enclosing movies. Both must know the sizes of what follows before they write a header.
 */
#include "HostileMovies.h"

#include "SwfWriter.h"
#include "support/ByteWriting.h"

#include <QList>

#include <zlib.h>

#include <algorithm>

namespace torvane::test {

namespace {

// One raw deflate stream (no zlib header) of `zeros` zero bytes, final.
QByteArray RawDeflateOfZeros(int64_t zeros)
{
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    const QByteArray block(1 << 20, '\0');
    QByteArray out;
    char piece[1 << 16];
    // The test is >= 0 so that a request for no zeros still makes one pass, which finishes an
    // empty stream. One block of zeros is fed again and again, so memory does not grow with the
    // count.
    for (int64_t left = zeros; left >= 0; left -= block.size()) {
        const qsizetype n = qsizetype(std::min<int64_t>(left, block.size()));
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(block.constData()));
        z.avail_in = uInt(n);
        const int flush = left <= block.size() ? Z_FINISH : Z_NO_FLUSH;
        // A full piece may mean that deflate holds more output, so it is called again until it
        // leaves room.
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

} // namespace

QByteArray OverlappingZlibHeaders(int count, int64_t zeros)
{
    constexpr int kPerHeader = 8 + 2 + 5;
    QByteArray bytes;
    const QByteArray tail = RawDeflateOfZeros(zeros);
    // The largest length the plausibility bound lets every candidate claim.
    const auto declared = uint32_t(std::min<int64_t>(5 * (int64_t(count) * kPerHeader + tail.size()), INT32_MAX));
    for (int i = 0; i < count; ++i) {
        // Counts the header bytes still to come: three headers give spans of 30, 15 and 0, so each
        // stored block ends exactly where the tail begins. With 4369 headers the first span is
        // 65520, which fits the 16-bit field.
        const auto span = uint16_t((count - 1 - i) * kPerHeader);
        bytes += QByteArray("CWS\x0A", 4) + Le32(declared) + QByteArray("\x78\x01", 2);
        // The leading zero byte marks a stored block that is not the last, so inflating goes on
        // into the tail; the complement of the length must match or the block is rejected.
        bytes += QByteArray(1, '\0') + Le16(span) + Le16(uint16_t(~span));
    }
    return bytes + tail;
}

QByteArray NestedPlainMovies(int levels)
{
    const QByteArray head = SwfWriter().body();  // rectangle, rate, count: no tags yet
    constexpr int kLongTagHeader = 6;
    const QByteArray innermost = SwfWriter().end().bytes();
    QList<int64_t> lengths(levels);
    int64_t length = innermost.size();
    // Runs from the innermost level outwards, since each length includes the one inside it: with
    // two levels, lengths[1] is innermost + head + 16 and lengths[0] adds head + 16 again.
    for (int i = levels - 1; i >= 0; --i) {
        length += 8 + head.size() + kLongTagHeader + 2;
        lengths[i] = length;
    }
    QByteArray bytes;
    for (int i = 0; i < levels; ++i) {
        const int64_t inner = i + 1 < levels ? lengths[i + 1] : innermost.size();
        bytes += QByteArray("FWS\x0A", 4) + Le32(uint32_t(lengths[i])) + head;
        // A low six bits of 0x3F say that a 32-bit length follows, which the short form could not
        // hold.
        bytes += Le16(uint16_t((777u << 6) | 0x3F)) + Le32(uint32_t(inner));
    }
    bytes += innermost;
    bytes += QByteArray(2 * levels, '\0');  // the End tag of every level
    return bytes;
}

} // namespace torvane::test
