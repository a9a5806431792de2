// The PE header reader: where a program's image ends (and an appended
// overlay starts), which file bytes a virtual address maps to, and nothing
// at all from headers cut short or pointing outside the file.

#include "common/PeImage.h"

#include "support/CaseName.h"
#include "support/PeWriter.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace torvane;
using namespace torvane::test;

namespace {

// The tests build a small PE image in memory, read it back through a ByteView and compare the
// results with the layout it was written from. PeImageOffsets tells where the writer put each
// header, so a test can overwrite single fields in little-endian order. Such changes are made
// before the view is taken, and the headers must have been read before sections, directories or
// offsets can be asked for.
void Put16(QByteArray &bytes, qint64 at, quint16 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

// There is no bounds check, so all four bytes from the offset on must already exist in the array.
void Put32(QByteArray &bytes, qint64 at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

// A test that patches this image must ask PeImageOffsets for the same layout, or the offsets will
// not match the bytes.
QByteArray Image(const PeLayout &layout = {})
{
    return BuildPeImage(BuildVersionBlock({}), layout);
}

TEST(PeImage, ReadsTheHeadersAndTheSectionOfAWrittenImage)
{
    // The optional header of PE32+ is longer than that of PE32, which moves the section table, so
    // both forms are read.
    for (const bool pe32Plus : {false, true}) {
        const PeLayout layout{.pe32Plus = pe32Plus};
        const QByteArray image = Image(layout);
        const ByteView view{QByteArrayView(image)};
        const auto headers = ReadPeHeaders(view);
        ASSERT_TRUE(headers) << pe32Plus;
        EXPECT_EQ(headers->sectionTable, PeImageOffsets(layout).sectionHeader);
        EXPECT_EQ(headers->sectionCount, 1);
        const auto section = ReadPeSection(view, *headers, 0);
        ASSERT_TRUE(section);
        EXPECT_EQ(section->virtualAddress, layout.resourceRva);
        EXPECT_EQ(section->rawOffset, layout.resourceOffset);
        // Entry 2 of the data directories is the resource directory, and the image's one section
        // starts with it.
        EXPECT_EQ(PeDirectoryAddress(view, *headers, 2), layout.resourceRva);
        // Sections are counted from 0, so with one section index 1 is already past the table.
        EXPECT_FALSE(ReadPeSection(view, *headers, 1));
    }
}

TEST(PeImage, TheImageEndsWhereTheLastSectionsFileDataEnds)
{
    const QByteArray image = Image();
    // The extra 100 bytes belong to no section, so the end that is found must stay at the size of
    // the image before they were added.
    const QByteArray withOverlay = image + QByteArray(100, 'o');
    const ByteView view{QByteArrayView(withOverlay)};
    const auto headers = ReadPeHeaders(view);
    ASSERT_TRUE(headers);
    EXPECT_EQ(PeImageEnd(view, *headers), image.size());
}

TEST(PeImage, VirtualAddressesMapIntoTheSectionsFileData)
{
    const PeLayout layout;
    const QByteArray image = Image(layout);
    const ByteView view{QByteArrayView(image)};
    const auto headers = ReadPeHeaders(view);
    ASSERT_TRUE(headers);
    const auto rawSize = ReadPeSection(view, *headers, 0)->rawSize;
    // The result is a pair: the file offset, and how many bytes of the section's file data remain
    // from there. Eight bytes into the section, the offset is 8 higher and the remainder 8 lower.
    EXPECT_EQ(PeFileOffset(view, *headers, layout.resourceRva + 8),
              std::make_pair(int64_t{layout.resourceOffset} + 8, int64_t{rawSize} - 8));
    EXPECT_FALSE(PeFileOffset(view, *headers, layout.resourceRva - 1));
    // The end is exclusive: the last address that maps is one below this.
    EXPECT_FALSE(PeFileOffset(view, *headers, layout.resourceRva + rawSize));
}

// A section whose memory is larger than its file data: its tail is zeros
// in memory only, and no file offset answers for it.
TEST(PeImage, TheZeroFilledTailOfASectionIsNotInTheFile)
{
    const PeLayout layout;
    QByteArray image = Image(layout);
    const qint64 section = PeImageOffsets(layout).sectionHeader;
    // In a section header the size in the file is at offset 16 and the size in memory at offset 8.
    const quint32 rawSize = qFromLittleEndian<quint32>(image.constData() + section + 16);
    // With 0x1000 more bytes in memory than in the file, the address asked for below, 16 past the
    // file data, lies inside the section and yet has no file offset.
    Put32(image, section + 8, rawSize + 0x1000);
    const ByteView view{QByteArrayView(image)};
    const auto headers = ReadPeHeaders(view);
    ASSERT_TRUE(headers);
    EXPECT_FALSE(PeFileOffset(view, *headers, layout.resourceRva + rawSize + 16));
}

struct Damage {
    const char *name;
    std::function<void(QByteArray &, const PeOffsets &)> apply;
    bool headers;  // whether the headers still read
};

// Lets GoogleTest print a failing case by its name instead of dumping the bytes of the struct.
std::ostream &operator<<(std::ostream &os, const Damage &d)
{
    return os << d.name;
}

class DamagedPeImage : public testing::TestWithParam<Damage> {};

// Damaged headers give nothing, never a read outside the bytes (the
// sanitizer build checks the latter on an exact-size copy).
TEST_P(DamagedPeImage, GivesNoImageEnd)
{
    QByteArray image = Image();
    GetParam().apply(image, PeImageOffsets());
    // Truncating a QByteArray can leave its old, larger buffer in place, where reading too far
    // would go unnoticed. Copying by pointer and size gives a buffer made for the shortened bytes.
    const QByteArray exact(image.constData(), image.size());
    const ByteView view{QByteArrayView(exact)};
    const auto headers = ReadPeHeaders(view);
    EXPECT_EQ(headers.has_value(), GetParam().headers);
    // Readable headers do not imply a usable section table: in these cases ReadPeHeaders succeeds
    // and PeImageEnd has to be the one that refuses.
    if (headers) {
        EXPECT_FALSE(PeImageEnd(view, *headers));
    }
}

// The file header follows the 4-byte signature and is 20 bytes long, so a cut at peHeader + 12
// falls inside it. The section count sits at peHeader + 6, after the signature and the 2-byte
// machine field. A section header takes 40 bytes, so a cut 18 bytes into the first leaves it
// incomplete, and a count of 90 calls for 3600 bytes of table.
INSTANTIATE_TEST_SUITE_P(
    Images, DamagedPeImage,
    testing::Values(
        Damage{.name = "empty", .apply = [](QByteArray &b, const PeOffsets &) { b.clear(); }, .headers = false},
        Damage{.name = "no MZ", .apply = [](QByteArray &b, const PeOffsets &) { b[0] = 'X'; }, .headers = false},
        Damage{.name = "PE offset past the end",
               .apply = [](QByteArray &b, const PeOffsets &) { Put32(b, 0x3C, 0xFFFFFFF0u); }, .headers = false},
        Damage{.name = "no PE signature", .apply = [](QByteArray &b, const PeOffsets &o) { b[o.peHeader + 1] = 'F'; },
               .headers = false},
        Damage{.name = "cut inside the file header",
               .apply = [](QByteArray &b, const PeOffsets &o) { b.truncate(o.peHeader + 12); }, .headers = false},
        Damage{.name = "cut inside the section table",
               .apply = [](QByteArray &b, const PeOffsets &o) { b.truncate(o.sectionHeader + 18); }, .headers = true},
        Damage{.name = "section table running past the end",
               .apply = [](QByteArray &b, const PeOffsets &o) { Put16(b, o.peHeader + 6, 90); }, .headers = true},
        Damage{.name = "no sections",
               .apply = [](QByteArray &b, const PeOffsets &o) { Put16(b, o.peHeader + 6, 0); }, .headers = true},
        Damage{.name = "more sections than a loader accepts",
               .apply = [](QByteArray &b, const PeOffsets &o) { Put16(b, o.peHeader + 6, 0xFFFF); }, .headers = true}),
    CaseName());

} // namespace
