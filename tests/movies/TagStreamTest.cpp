// The tag walk that tells a real movie from random bytes that pass the
// header rules.

#include "discovery/SourceScan.h"
#include "movies/SwfHeader.h"
#include "movies/TagStream.h"

#include "support/CaseName.h"
#include "support/CountingSink.h"
#include "support/SwfWriter.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace torvane;
using namespace torvane::test;

namespace {

// The declared and available limits are separate so that a case can cut the walk short by either
// one while the other still covers the tags.
struct TagCase {
    const char *name;
    QByteArray body;   // movie header and tags
    int64_t declared;  // declared length (0: 8 + body size)
    int64_t available; // bytes present (-1: all of body)
    bool holds;
};

SwfWriter Header()
{
    return SwfWriter().frameRect({0, 11000, 0, 8000, -1});
}

class TagStream : public ::testing::TestWithParam<TagCase> {};

TEST_P(TagStream, HoldsTogetherOrNot)
{
    const TagCase &c = GetParam();
    const std::vector<uint8_t> body(c.body.begin(), c.body.end());
    swf_headinf info;
    // This must match the rectangle in Header(): 11000 lies between 8192 and 16384, so it needs 14
    // bits plus a sign bit. Changing the rectangle to wider numbers means changing this too, as no
    // header is parsed here to fill it in.
    info.rect_bits = 15;
    // The declared length counts eight bytes that come before the body, so a declared 30 leaves
    // the walk 22 body bytes.
    info.file_length = static_cast<int32_t>(c.declared ? c.declared : 8 + c.body.size());
    const int64_t available = c.available < 0 ? int64_t(body.size()) : c.available;
    EXPECT_EQ(TagStreamHoldsTogether(body.data(), available, info), c.holds);
}

// The header takes 13 body bytes: 5 + 4 * 15 = 65 rectangle bits padded to 9 bytes, then 4 for
// rate and frame count. A declared 8 + 5 therefore ends inside it. The failing tails are read as
// little-endian tag headers: "zz" is 0x7A7A, whose low six bits ask for 58 bytes that are not
// there. BF 00 has 63 in those bits, which announces a 32-bit length, here 0x7FFFFFFF. That
// literal needs its explicit size because it contains a zero byte.
INSTANTIATE_TEST_SUITE_P(
    Walks, TagStream,
    ::testing::Values(
        TagCase{.name = "MovieWithoutTagsHolds", .body = Header().body(), .declared = 0, .available = -1,
                .holds = true},
        TagCase{.name = "TagsEndingInAnEndTagHold", .body = Header().showFrame().end().body(), .declared = 0,
                .available = -1, .holds = true},
        TagCase{.name = "EndTagBeforeTheDeclaredEndHolds", .body = Header().end().raw("padding").body(),
                .declared = 0, .available = -1, .holds = true},
        TagCase{.name = "TagsEndingExactlyAtTheDeclaredLengthHold", .body = Header().showFrame().body(),
                .declared = 0, .available = -1, .holds = true},
        TagCase{.name = "LongFormTagsHold",
                .body = Header().tag(2, QByteArray(70, 'a')).tag(9, "abc", true).end().body(),
                .declared = 0, .available = -1, .holds = true},
        TagCase{.name = "TagBodyPastTheDeclaredLengthFails",
                .body = Header().tag(2, QByteArray(40, 'a')).body(), .declared = 30, .available = -1,
                .holds = false},
        TagCase{.name = "TagBodyPastTheBytesPresentFails",
                .body = Header().tag(2, QByteArray(40, 'a')).end().body(), .declared = 0,
                .available = 30, .holds = false},
        TagCase{.name = "HalfATagHeaderFails", .body = Header().showFrame().raw("\x01").body(), .declared = 0,
                .available = -1, .holds = false},
        TagCase{.name = "LongLengthPastTheEndFails",
                .body = Header().raw(QByteArray("\xBF\x00\xFF\xFF\xFF\x7F", 6)).body(),
                .declared = 0, .available = -1, .holds = false},
        TagCase{.name = "WalkOverrunningTheLastTagFails", .body = Header().showFrame().raw("zz").body(),
                .declared = 0, .available = -1, .holds = false},
        TagCase{.name = "MovieHeaderLongerThanDeclaredFails", .body = Header().body(), .declared = 8 + 5,
                .available = -1, .holds = false}),
    CaseName());

TEST(RandomBytes, CandidatesThatPassTheHeaderRulesAreNotListed)
{
    // Random bytes behind thousands of planted signatures: as many hits as
    // gigabytes of random data would hold, with the version and length
    // bytes as random as there.
    std::mt19937_64 random(20261215);
    // The size is a multiple of 8, so the inner loop, which writes eight bytes per draw, ends
    // exactly at the buffer's end. The fixed seed gives the same bytes on each run.
    std::vector<uint8_t> bytes(size_t{64} << 20);
    for (size_t i = 0; i < bytes.size(); i += 8) {
        const uint64_t r = random();
        for (size_t k = 0; k < 8; ++k)
            bytes[i + k] = static_cast<uint8_t>(r >> (8 * k));
    }
    std::vector<size_t> planted;
    for (int i = 0; i < 20000; ++i) {
        // The largest offset is size - 4, so the three signature bytes stay inside the buffer.
        // Offsets may repeat or overlap, and a later signature then overwrites part of an earlier
        // one.
        const size_t at = random() % (bytes.size() - 3);
        const uint64_t r = random();
        // Four bits of one draw pick the spelling: bit 0 the first letter, bits 1 to 3 the case of
        // each letter. Low bits 0110, for example, give "cwS".
        bytes[at] = static_cast<uint8_t>((r & 1 ? 'F' : 'C') | (r & 2 ? 0x20 : 0));
        bytes[at + 1] = static_cast<uint8_t>('W' | (r & 4 ? 0x20 : 0));
        bytes[at + 2] = static_cast<uint8_t>('S' | (r & 8 ? 0x20 : 0));
        planted.push_back(at);
    }
    const uint8_t *begin = bytes.data();
    const uint8_t *end = begin + bytes.size();
    const auto sourceLength = static_cast<int64_t>(bytes.size());

    int passedHeader = 0;
    for (size_t at : planted) {
        // Reader, info and decoding state are new for each candidate, so nothing read from one can
        // influence the next.
        SwfReader reader;
        swf_headinf info;
        const uint8_t *body = nullptr;
        int32_t bodyLength = 0;
        BodyDecoding decoded;
        if (ReadSwfHeader(begin + at, end, sourceLength, reader, info, body, bodyLength, decoded))
            ++passedHeader;
    }
    CountingSink sink;
    // The scan gets the whole buffer rather than the planted offsets, so it has to find the
    // signatures itself and also meets those that arise by chance.
    ScanMoviesInBytes(begin, end, sourceLength, sink);
    // Without this check the next one could pass for the wrong reason: zero accepted movies says
    // something about the later checks only if enough candidates got past the header.
    EXPECT_GT(passedHeader, 20);
    EXPECT_EQ(sink.accepted, 0) << passedHeader << " candidates passed the header rules";
}

} // namespace
