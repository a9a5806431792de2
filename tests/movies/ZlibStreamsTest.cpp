// Inflation is bounded by the declared length, accepts only streams that
// end cleanly and says where they ended.

#include "movies/ZlibStreams.h"

#include "support/CaseName.h"
#include "support/SwfWriter.h"

#include <gtest/gtest.h>

#include <vector>

using namespace torvane;
using namespace torvane::test;

namespace {

// The bytes repeat every 251 positions, since 7 and 251 share no factor: index 35 gives 245, index
// 36 gives 252 % 251 = 1. As 251 is odd and prime, output that lost or doubled a block of some
// power-of-two size would no longer match.
QByteArray Pattern(qsizetype size)
{
    QByteArray out(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        out[i] = static_cast<char>((i * 7) % 251);
    return out;
}

// The plain bytes are compared only when the expected status is Complete; in the other cases they
// merely show what the stream was made from.
struct InflateCase {
    const char *name;
    QByteArray plain;
    QByteArray stream;
    int64_t capacity;
    DecodeStatus status;
    int64_t consumed = -1;  // -1: the whole stream given
};

class Inflate : public ::testing::TestWithParam<InflateCase> {};

TEST_P(Inflate, ProducesTheWholeStreamOrNothing)
{
    const InflateCase &c = GetParam();
    const std::vector<uint8_t> in(c.stream.begin(), c.stream.end());
    // The output starts with three stale bytes, so the checks also show that a success replaces
    // old content and a failure clears it.
    std::vector<uint8_t> out{1, 2, 3};
    const DecodeResult result = InflateStream(in.data(), in.data() + in.size(), c.capacity, out);
    EXPECT_EQ(result.status, c.status);
    if (c.status == DecodeStatus::Complete) {
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(out.data()), qsizetype(out.size())), c.plain);
        EXPECT_EQ(result.produced, c.plain.size());
        // Consumed counts input bytes, not output, and must stop at the end of the first stream
        // even when more bytes follow.
        EXPECT_EQ(result.consumed, c.consumed < 0 ? c.stream.size() : c.consumed);
    } else {
        // A failure may come after some output has been produced; none of it may be left for the
        // caller.
        EXPECT_TRUE(out.empty());
    }
}

const QByteArray kSmall = Pattern(1000);
const QByteArray kLarge = Pattern(3 << 20);  // more than one output piece

// The capacity is an inclusive limit: 1000 bytes fit in 1000 but not in 999, and the large
// pattern's 3145728 bytes are refused at one less. Chopping three bytes cuts only into the
// four-byte checksum that ends a zlib stream, so complete data with an incomplete checksum still
// counts as Damaged. The bytes starting with 0x12 fail at once, because the low four bits must be
// 8 for deflate. An empty input still compresses to a header and a checksum, so that case consumes
// bytes while producing none.
INSTANTIATE_TEST_SUITE_P(
    Streams, Inflate,
    ::testing::Values(
        InflateCase{.name = "OutputFillingTheCapacityExactlyIsClean", .plain = kSmall,
                    .stream = ZlibCompress(kSmall), .capacity = 1000, .status = DecodeStatus::Complete},
        InflateCase{.name = "OneByteOverTheCapacityIsRejected", .plain = kSmall, .stream = ZlibCompress(kSmall),
                    .capacity = 999, .status = DecodeStatus::OverCapacity},
        InflateCase{.name = "BytesAfterTheStreamAreIgnored", .plain = kSmall, .stream = ZlibCompress(kSmall) + "junk",
                    .capacity = 5000, .status = DecodeStatus::Complete, .consumed = ZlibCompress(kSmall).size()},
        InflateCase{.name = "CutOffStreamIsRejected", .plain = kSmall, .stream = ZlibCompress(kSmall).chopped(3),
                    .capacity = 5000, .status = DecodeStatus::Damaged},
        InflateCase{.name = "NoZlibHeaderIsRejected", .plain = kSmall, .stream = QByteArray("\x12\x34\x56\x78", 4),
                    .capacity = 5000, .status = DecodeStatus::Damaged},
        InflateCase{.name = "StreamOfSeveralPiecesIsGathered", .plain = kLarge, .stream = ZlibCompress(kLarge),
                    .capacity = 4 << 20, .status = DecodeStatus::Complete},
        InflateCase{.name = "StreamOfSeveralPiecesEndsWhereItSays", .plain = kLarge,
                    .stream = ZlibCompress(kLarge) + ZlibCompress(kSmall), .capacity = 4 << 20,
                    .status = DecodeStatus::Complete, .consumed = ZlibCompress(kLarge).size()},
        InflateCase{.name = "LargeStreamOverTheCapacityIsRejected", .plain = kLarge, .stream = ZlibCompress(kLarge),
                    .capacity = (3 << 20) - 1, .status = DecodeStatus::OverCapacity},
        InflateCase{.name = "EmptyStreamIsClean", .plain = QByteArray(), .stream = ZlibCompress(QByteArray()),
                    .capacity = 10, .status = DecodeStatus::Complete}),
    CaseName());

} // namespace
