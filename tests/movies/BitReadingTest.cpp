// Bit fields are read most significant bit first, across byte boundaries,
// and never past the end of the bytes.

#include "movies/BitReading.h"
#include "movies/SwfHeader.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <vector>

using namespace torvane;

namespace {

struct BitCase {
    const char *name;
    std::vector<uint8_t> bytes;
    int start_bit;
    int n;
    bool is_signed;
    int64_t expected;
    int end_byte;
    int end_bit;
};

class ReadBits : public ::testing::TestWithParam<BitCase> {};

TEST_P(ReadBits, GivesTheValueAndLeavesTheCursorOnTheNextBit)
{
    const BitCase &c = GetParam();
    BitCursor cursor{c.bytes.data(), c.bytes.data() + c.bytes.size(), c.start_bit, false};
    const int64_t value = c.is_signed ? int64_t{ReadSignedBits(cursor, c.n)}
                                      : int64_t{ReadUnsignedBits(cursor, c.n)};
    EXPECT_EQ(value, c.expected);
    EXPECT_EQ(cursor.byte - c.bytes.data(), c.end_byte);
    EXPECT_EQ(cursor.bit_offset, c.end_bit);
    EXPECT_FALSE(cursor.overrun);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ReadBits,
    ::testing::Values(
        BitCase{"ZeroBitsReadNothing", {0xFF}, 3, 0, false, 0, 0, 3},
        BitCase{"SignedZeroBitsGiveZero", {0xFF}, 0, 0, true, 0, 0, 0},
        BitCase{"HighBitsOfAByteComeFirst", {0xA0}, 0, 3, false, 5, 0, 3},
        BitCase{"FieldEndsInsideItsByte", {0b0110'1100}, 2, 4, false, 0b1011, 0, 6},
        BitCase{"FieldCrossesAByteBoundary", {0x0F, 0xF0}, 4, 8, false, 0xFF, 1, 4},
        BitCase{"FieldEndingOnAByteBoundaryMovesToTheNextByte", {0x0F, 0x00}, 4, 4, false, 0xF, 1, 0},
        BitCase{"ThirtyTwoBitsAcrossFiveBytes", {0x0F, 0xFF, 0xFF, 0xFF, 0xF0}, 4, 32, false,
                0xFFFFFFFF, 4, 4},
        BitCase{"SignBitSetGivesANegativeNumber", {0b1100'0000}, 0, 3, true, -2, 0, 3},
        BitCase{"SignBitClearGivesAPositiveNumber", {0b0110'0000}, 0, 3, true, 3, 0, 3},
        BitCase{"OneSetSignedBitIsMinusOne", {0x80}, 0, 1, true, -1, 0, 1},
        BitCase{"ThirtyTwoSignedBitsKeepTheMinimum", {0x80, 0, 0, 0}, 0, 32, true, INT32_MIN, 4, 0},
        BitCase{"MinusTwoHundredTwipsInFifteenBits", {0xFE, 0x70}, 0, 15, true, -200, 1, 7}),
    torvane::test::CaseName());

TEST(ReadBitsAtTheEnd, MissingBitsReadAsZeroAndMarkAnOverrun)
{
    const std::vector<uint8_t> bytes{0xFF};
    BitCursor cursor{bytes.data(), bytes.data() + bytes.size(), 4, false};
    EXPECT_EQ(ReadUnsignedBits(cursor, 8), 0xF0u);
    EXPECT_TRUE(cursor.overrun);
    EXPECT_EQ(cursor.byte, bytes.data() + bytes.size());
}

TEST(ReadFrameRect, ReadsTheCountAndFourSignedCoordinates)
{
    // 550 x 400 pixels in 15-bit fields: 65 bits, the frame rate at byte 9.
    const std::vector<uint8_t> bytes{0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00, 0x18, 0x01};
    BitCursor cursor{bytes.data(), bytes.data() + bytes.size(), 0, false};
    swf_headinf info;
    ReadFrameRect(cursor, info);
    EXPECT_EQ(info.rect_bits, 15);
    EXPECT_EQ(info.x_min, 0);
    EXPECT_EQ(info.x_max, 11000);
    EXPECT_EQ(info.y_min, 0);
    EXPECT_EQ(info.y_max, 8000);
    EXPECT_EQ(cursor.byte - bytes.data(), 8);
    EXPECT_EQ(cursor.bit_offset, 1);
    EXPECT_EQ(MovieHeaderLength(15), 13);
}

} // namespace
