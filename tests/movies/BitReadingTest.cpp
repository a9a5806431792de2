// Bit fields are read most significant bit first, across byte boundaries,
// and never past the end of the bytes.

#include "movies/BitReading.h"
#include "movies/SwfHeader.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <vector>

using namespace torvane;

namespace {

// One read and the cursor it must leave behind. Bit offsets count from the most significant bit,
// so 0 is the top bit of a byte; end_byte is an index from the start of the bytes.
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
    // The cursor points into the case's own vector, which outlives it. Its members are the current
    // byte, the end just past the last byte, the bit offset and the overrun mark.
    BitCursor cursor{c.bytes.data(), c.bytes.data() + c.bytes.size(), c.start_bit, false};
    // Each result is widened to 64 bits from its own type, so that 0xFFFFFFFF stays positive and
    // INT32_MIN stays negative in the same variable.
    const int64_t value = c.is_signed ? int64_t{ReadSignedBits(cursor, c.n)}
                                      : int64_t{ReadUnsignedBits(cursor, c.n)};
    EXPECT_EQ(value, c.expected);
    EXPECT_EQ(cursor.byte - c.bytes.data(), c.end_byte);
    EXPECT_EQ(cursor.bit_offset, c.end_bit);
    // Using up the last bit is no overrun. The case with 32 signed bits ends with the cursor just
    // past its four bytes and the mark must still be clear.
    EXPECT_FALSE(cursor.overrun);
}

// For the field that crosses a boundary, the low half of 0x0F gives 1111 and the high half of 0xF0
// gives 1111, together 0xFF; bit 4 plus 8 is bit 12, that is byte 1, bit 4. Signed fields are
// two's complement in their own width: 110 in three bits is 6 - 8 = -2, and the top 15 bits of FE
// 70 are 32568 - 32768 = -200.
INSTANTIATE_TEST_SUITE_P(
    Fields, ReadBits,
    ::testing::Values(
        BitCase{.name = "ZeroBitsReadNothing", .bytes = {0xFF}, .start_bit = 3, .n = 0, .is_signed = false,
                .expected = 0, .end_byte = 0, .end_bit = 3},
        BitCase{.name = "SignedZeroBitsGiveZero", .bytes = {0xFF}, .start_bit = 0, .n = 0, .is_signed = true,
                .expected = 0, .end_byte = 0, .end_bit = 0},
        BitCase{.name = "HighBitsOfAByteComeFirst", .bytes = {0xA0}, .start_bit = 0, .n = 3,
                .is_signed = false, .expected = 5, .end_byte = 0, .end_bit = 3},
        BitCase{.name = "FieldEndsInsideItsByte", .bytes = {0b0110'1100}, .start_bit = 2, .n = 4,
                .is_signed = false, .expected = 0b1011, .end_byte = 0, .end_bit = 6},
        BitCase{.name = "FieldCrossesAByteBoundary", .bytes = {0x0F, 0xF0}, .start_bit = 4, .n = 8,
                .is_signed = false, .expected = 0xFF, .end_byte = 1, .end_bit = 4},
        BitCase{.name = "FieldEndingOnAByteBoundaryMovesToTheNextByte", .bytes = {0x0F, 0x00}, .start_bit = 4,
                .n = 4, .is_signed = false, .expected = 0xF, .end_byte = 1, .end_bit = 0},
        BitCase{.name = "ThirtyTwoBitsAcrossFiveBytes", .bytes = {0x0F, 0xFF, 0xFF, 0xFF, 0xF0},
                .start_bit = 4, .n = 32, .is_signed = false,
                .expected = 0xFFFFFFFF, .end_byte = 4, .end_bit = 4},
        BitCase{.name = "SignBitSetGivesANegativeNumber", .bytes = {0b1100'0000}, .start_bit = 0, .n = 3,
                .is_signed = true, .expected = -2, .end_byte = 0, .end_bit = 3},
        BitCase{.name = "SignBitClearGivesAPositiveNumber", .bytes = {0b0110'0000}, .start_bit = 0, .n = 3,
                .is_signed = true, .expected = 3, .end_byte = 0, .end_bit = 3},
        BitCase{.name = "OneSetSignedBitIsMinusOne", .bytes = {0x80}, .start_bit = 0, .n = 1,
                .is_signed = true, .expected = -1, .end_byte = 0, .end_bit = 1},
        BitCase{.name = "ThirtyTwoSignedBitsKeepTheMinimum", .bytes = {0x80, 0, 0, 0}, .start_bit = 0,
                .n = 32, .is_signed = true, .expected = INT32_MIN, .end_byte = 4, .end_bit = 0},
        BitCase{.name = "MinusTwoHundredTwipsInFifteenBits", .bytes = {0xFE, 0x70}, .start_bit = 0, .n = 15,
                .is_signed = true, .expected = -200, .end_byte = 1, .end_bit = 7}),
    torvane::test::CaseName());

// Four bits remain and eight are asked for. The four ones are followed by four zeros in place of
// the missing bits, giving 11110000. The cursor stops at the end of the bytes and does not go
// beyond it.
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
    // The first five bits of 0x78 are 01111, the width of each of the four fields that follow.
    EXPECT_EQ(info.rect_bits, 15);
    EXPECT_EQ(info.x_min, 0);
    // Coordinates are in twips, twenty to a pixel, so 550 pixels are 11000 and 400 pixels are
    // 8000. The fields come as both x values and then both y values.
    EXPECT_EQ(info.x_max, 11000);
    EXPECT_EQ(info.y_min, 0);
    EXPECT_EQ(info.y_max, 8000);
    // 5 + 4 * 15 = 65 bits are eight whole bytes and one bit, so the cursor rests inside the ninth
    // byte and is not moved on to the next whole one.
    EXPECT_EQ(cursor.byte - bytes.data(), 8);
    EXPECT_EQ(cursor.bit_offset, 1);
    // The 65 bits are rounded up to 9 bytes, and the frame rate and frame count add two bytes
    // each.
    EXPECT_EQ(MovieHeaderLength(15), 13);
}

} // namespace
