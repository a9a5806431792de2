// Inflation is bounded by the declared length and accepts only streams that
// end cleanly; deflation produces a stream that inflates back.

#include "movies/ZlibStreams.h"

#include "support/CaseName.h"
#include "support/SwfWriter.h"

#include <gtest/gtest.h>

#include <vector>

using namespace torvane;
using namespace torvane::test;

namespace {

QByteArray Pattern(qsizetype size)
{
    QByteArray out(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        out[i] = static_cast<char>((i * 7) % 251);
    return out;
}

struct InflateCase {
    const char *name;
    QByteArray plain;
    QByteArray stream;
    int64_t capacity;
    bool clean;
};

class Inflate : public ::testing::TestWithParam<InflateCase> {};

TEST_P(Inflate, ProducesTheWholeStreamOrNothing)
{
    const InflateCase &c = GetParam();
    const std::vector<uint8_t> in(c.stream.begin(), c.stream.end());
    std::vector<uint8_t> out{1, 2, 3};
    EXPECT_EQ(InflateStream(in.data(), in.data() + in.size(), c.capacity, out), c.clean);
    if (c.clean)
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(out.data()), qsizetype(out.size())), c.plain);
    else
        EXPECT_TRUE(out.empty());
}

const QByteArray kSmall = Pattern(1000);
const QByteArray kLarge = Pattern(3 << 20);  // more than one output piece

INSTANTIATE_TEST_SUITE_P(
    Streams, Inflate,
    ::testing::Values(
        InflateCase{.name = "OutputFillingTheCapacityExactlyIsClean", .plain = kSmall,
                    .stream = ZlibCompress(kSmall), .capacity = 1000, .clean = true},
        InflateCase{.name = "OneByteOverTheCapacityIsRejected", .plain = kSmall,
                    .stream = ZlibCompress(kSmall), .capacity = 999, .clean = false},
        InflateCase{.name = "BytesAfterTheStreamAreIgnored", .plain = kSmall,
                    .stream = ZlibCompress(kSmall) + "junk", .capacity = 5000, .clean = true},
        InflateCase{.name = "CutOffStreamIsRejected", .plain = kSmall,
                    .stream = ZlibCompress(kSmall).chopped(3), .capacity = 5000, .clean = false},
        InflateCase{.name = "NoZlibHeaderIsRejected", .plain = kSmall,
                    .stream = QByteArray("\x12\x34\x56\x78", 4), .capacity = 5000, .clean = false},
        InflateCase{.name = "StreamOfSeveralPiecesIsGathered", .plain = kLarge,
                    .stream = ZlibCompress(kLarge), .capacity = 4 << 20, .clean = true},
        InflateCase{.name = "LargeStreamOverTheCapacityIsRejected", .plain = kLarge,
                    .stream = ZlibCompress(kLarge), .capacity = (3 << 20) - 1, .clean = false},
        InflateCase{.name = "EmptyStreamIsClean", .plain = QByteArray(), .stream = ZlibCompress(QByteArray()),
                    .capacity = 10, .clean = true}),
    CaseName());

TEST(Deflate, WritesOneStreamThatInflatesBack)
{
    QByteArray written;
    ASSERT_TRUE(DeflateStream(reinterpret_cast<const uint8_t *>(kLarge.constData()), size_t(kLarge.size()),
                              [&written](const uint8_t *p, size_t n) {
                                  written.append(reinterpret_cast<const char *>(p), qsizetype(n));
                                  return true;
                              }));
    EXPECT_EQ(written, ZlibCompress(kLarge));  // the same bytes as zlib's compress()
}

TEST(Deflate, StopsWhenWritingFails)
{
    int calls = 0;
    EXPECT_FALSE(DeflateStream(reinterpret_cast<const uint8_t *>(kLarge.constData()), size_t(kLarge.size()),
                               [&calls](const uint8_t *, size_t) { return ++calls < 1; }));
    EXPECT_EQ(calls, 1);
}

} // namespace
