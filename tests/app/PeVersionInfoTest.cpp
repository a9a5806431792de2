// The version-block reader on well-formed, truncated and hostile images.

#include "app/core/PeVersionInfo.h"
#include "support/ByteWriting.h"
#include "support/CaseName.h"
#include "support/PeWriter.h"

#include <gtest/gtest.h>

#include <functional>

using namespace torvane;
using namespace torvane::test;

namespace {

// The product version is 5, 4, 3; the fourth number keeps its default, which word32(20) in
// AnswersTheThreeQueries shows to be 0.
VersionSpec FullSpec()
{
    VersionSpec facts;
    facts.product[0] = 5;
    facts.product[1] = 4;
    facts.product[2] = 3;
    // The code page 0x04B0 is the high half and the language 0x0409 the low half. The table key on
    // the next line writes the same pair the other way round, language first, so both must change
    // together.
    facts.translation = 0x04B00409;
    facts.stringTable = QStringLiteral("040904b0");
    facts.privateBuild = QStringLiteral("rc1");
    return facts;
}

TEST(PeVersionInfo, FindsTheBlockInPe32AndPe32Plus)
{
    const QByteArray block = BuildVersionBlock(FullSpec());
    for (const bool plus : {false, true}) {
        PeLayout layout;
        layout.pe32Plus = plus;
        EXPECT_EQ(FindVersionResource(BuildPeImage(block, layout)), block) << "PE32+ " << plus;
    }
}

TEST(PeVersionInfo, MapsTheResourceSectionByItsVirtualAddress)
{
    PeLayout layout;
    // The section's address in memory and its place in the file differ by 0x6A00, so RVA 0x7010
    // must be read at file offset 0x610. A reader that took an RVA for a file offset would miss
    // the resource.
    layout.resourceRva = 0x7000;
    layout.resourceOffset = 0x600;
    const QByteArray block = BuildVersionBlock(FullSpec());
    EXPECT_EQ(FindVersionResource(BuildPeImage(block, layout)), block);
}

TEST(PeVersionInfo, AnswersTheThreeQueries)
{
    const QByteArray block = BuildVersionBlock(FullSpec());
    const auto fixed = QueryVersionValue(block, u"\\");
    ASSERT_TRUE(fixed);
    // The fixed record is 13 words of 32 bits, 52 bytes. Its product version stands at 16 and 20,
    // two numbers to a word with the earlier one on top: 5 and 4 give 0x00050004, 3 and 0 give
    // 0x00030000.
    EXPECT_EQ(fixed->bytes.size(), 52);
    EXPECT_EQ(fixed->word32(16), 0x00050004u);
    EXPECT_EQ(fixed->word32(20), 0x00030000u);
    const auto translation = QueryVersionValue(block, u"\\VarFileInfo\\Translation");
    ASSERT_TRUE(translation);
    EXPECT_EQ(translation->word32(0), 0x04B00409u);
    // Both the block name and the table key differ in case from what FullSpec() wrote, so the
    // lookup has to ignore case.
    const auto privateBuild = QueryVersionValue(block, u"\\stringfileinfo\\040904B0\\PrivateBuild");
    ASSERT_TRUE(privateBuild);
    EXPECT_TRUE(privateBuild->text);
    EXPECT_EQ(privateBuild->toText(), QStringLiteral("rc1"));
    // FullSpec() sets no Comments, so a string that is absent from an existing table has to give
    // no value.
    EXPECT_FALSE(QueryVersionValue(block, u"\\StringFileInfo\\040904b0\\Comments"));
}

struct Damage {
    const char *name;
    std::function<void(QByteArray &, const PeOffsets &)> apply;
};

std::ostream &operator<<(std::ostream &os, const Damage &d)
{
    return os << d.name;
}

class DamagedImage : public testing::TestWithParam<Damage> {};

// Each damage must give "no block" and no read outside the image (the
// sanitizer build checks the latter).
TEST_P(DamagedImage, GivesNoBlock)
{
    QByteArray image = BuildPeImage(BuildVersionBlock(FullSpec()));
    // The offsets are asked for without a layout, so the image above has to be built with the
    // default one for them to fit.
    GetParam().apply(image, PeImageOffsets());
    // A copy of exactly the image's size, so that any overread leaves the heap block.
    const QByteArray exact(image.constData(), image.size());
    EXPECT_TRUE(FindVersionResource(exact).isEmpty());
}

// The rows go from the file header down to the block. A directory header is 16 bytes, so root + 16
// is the first entry's type and root + 20 its target, where the top bit marks a subdirectory:
// 0x80000000 leads back to offset 0, the root itself, and a walk without a depth limit would not
// end. Values such as 0xFFFFFFF0 make 32-bit sums wrap, so a bounds check that adds first could
// pass wrongly.
INSTANTIATE_TEST_SUITE_P(
    Images, DamagedImage,
    testing::Values(
        Damage{.name = "empty", .apply = [](QByteArray &b, const PeOffsets &) { b.clear(); }},
        Damage{.name = "no MZ", .apply = [](QByteArray &b, const PeOffsets &) { b[0] = 'X'; }},
        Damage{.name = "PE offset past the end",
               .apply = [](QByteArray &b, const PeOffsets &) { PutLe32(b, 0x3C, 0xFFFFFFF0u); }},
        Damage{.name = "cut inside the headers",
               .apply = [](QByteArray &b, const PeOffsets &o) { b.truncate(o.peHeader + 30); }},
        Damage{.name = "unknown optional-header magic",
               .apply = [](QByteArray &b, const PeOffsets &o) { b[o.peHeader + 24] = 0x07; }},
        Damage{.name = "resource RVA in no section",
               .apply = [](QByteArray &b, const PeOffsets &o) { PutLe32(b, o.resourceEntry, 0x90000); }},
        Damage{.name = "section raw data past the end",
               .apply = [](QByteArray &b, const PeOffsets &o) { PutLe32(b, o.sectionHeader + 20, 0x7FFFFF00); }},
        Damage{.name = "section table running past the end",
               .apply = [](QByteArray &b, const PeOffsets &o) {
                   // These two bytes are the section count, now 65535; at 40 bytes a header the
                   // table would take 2,621,400 bytes.
                   b[o.peHeader + 6] = char(0xFF);
                   b[o.peHeader + 7] = char(0xFF);
                   // Moving the section's address away keeps the resource RVA from matching the
                   // first header, so the search has to go on into the headers that do not exist.
                   PutLe32(b, o.sectionHeader + 12, 0x100000);
               }},
        Damage{.name = "no RT_VERSION type",
               .apply = [](QByteArray &b, const PeOffsets &o) { PutLe32(b, o.resourceRoot + 16, 3); }},
        Damage{.name = "directory pointing at itself",
               .apply = [](QByteArray &b, const PeOffsets &o) { PutLe32(b, o.resourceRoot + 20, 0x80000000u); }},
        Damage{.name = "subdirectory offset past the end",
               .apply = [](QByteArray &b, const PeOffsets &o) { PutLe32(b, o.resourceRoot + 20, 0x80FFFFF0u); }},
        Damage{.name = "huge entry counts",
               .apply = [](QByteArray &b, const PeOffsets &o) { PutLe32(b, o.resourceRoot + 12, 0xFFFFFFFFu); b.truncate(o.resourceRoot + 40); }},
        Damage{.name = "data size past the end",
               .apply = [](QByteArray &b, const PeOffsets &o) { PutLe32(b, o.dataEntry + 4, 0x7FFFFFFF); }},
        Damage{.name = "data RVA past the section",
               .apply = [](QByteArray &b, const PeOffsets &o) { PutLe32(b, o.dataEntry, 0x2000 + 0x100000); }},
        Damage{.name = "file cut inside the block",
               .apply = [](QByteArray &b, const PeOffsets &o) { b.truncate(o.versionBlock + 10); }}),
    CaseName());

struct BlockDamage {
    const char *name;
    std::function<QByteArray()> block;
};

std::ostream &operator<<(std::ostream &os, const BlockDamage &d)
{
    return os << d.name;
}

class DamagedBlock : public testing::TestWithParam<BlockDamage> {};

// No row has a set answer: a query may give nothing, but a value that is given must lie inside the
// block.
TEST_P(DamagedBlock, AnswersEveryQueryWithinTheBlock)
{
    const QByteArray raw = GetParam().block();
    const QByteArray block(raw.constData(), raw.size());
    for (const char16_t *query : {u"\\", u"\\VarFileInfo\\Translation",
                                  u"\\StringFileInfo\\040904b0\\PrivateBuild"}) {
        if (const auto value = QueryVersionValue(block, query)) {
            // The addresses themselves are compared, so a value has to be a view of `block` and
            // not a copy of its bytes.
            EXPECT_GE(value->bytes.data(), block.constData());
            EXPECT_LE(value->bytes.data() + value->bytes.size(), block.constData() + block.size());
            (void)value->toText();
        }
    }
}

// Only the first field of the block changes, the root's 16-bit length, stored low byte first.
QByteArray WithLength(quint16 length)
{
    QByteArray block = BuildVersionBlock(FullSpec());
    block[0] = char(length & 0xFF);
    block[1] = char(length >> 8);
    return block;
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, DamagedBlock,
    testing::Values(
        BlockDamage{.name = "empty", .block = [] { return QByteArray(); }},
        BlockDamage{.name = "root length 0", .block = [] { return WithLength(0); }},
        BlockDamage{.name = "root length larger than the block", .block = [] { return WithLength(0xFFFF); }},
        BlockDamage{.name = "cut in the middle",
                    .block = [] { return BuildVersionBlock(FullSpec()).left(100); }},
        BlockDamage{.name = "key without terminator",
                    .block = [] { return QByteArray("\x20\x00\x00\x00\x01\x00V\x00S\x00", 10); }},
        BlockDamage{.name = "text value length beyond its node",
                    .block = [] {
                        VersionNode root = VersionNode::Binary(QStringLiteral("VS_VERSION_INFO"), {});
                        VersionNode value = VersionNode::Text(QStringLiteral("PrivateBuild"), QStringLiteral("x"));
                        QByteArray bytes = SerializeVersionNode(root);
                        QByteArray child = SerializeVersionNode(value);
                        // Bytes 2 and 3 hold the node's value length, low byte first, so it now
                        // claims 0x7FFF, that is 32767, for the text "x".
                        child[2] = char(0xFF);
                        child[3] = char(0x7F);
                        QByteArray table = SerializeVersionNode(VersionNode{QStringLiteral("040904b0"), {}, true, {}});
                        return bytes + child + table;
                    }}),
    CaseName());

} // namespace
