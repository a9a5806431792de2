// Listing and unpacking RAR archives: real archives from public test suites
// read in place, and stored archives written by our own writer.

#include "containers/RarArchive.h"
#include "containers/RarUnarchiver.h"

#include "support/CaseName.h"
#include "support/PrivateTempFolder.h"
#include "support/PeakMemory.h"
#include "support/RarFilterStream.h"
#include "support/RarWriter.h"
#include "support/ScopedEnv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

using namespace torvane;
using namespace torvane::test;

namespace {

QString fixtureFolder()
{
    return qEnvironmentVariable("TORVANE_FIXTURES") + QStringLiteral("/rar");
}

QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QString slashed(QString name)
{
    return name.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

enum class Kind { File, Dir, Link };

struct ExpectedMember {
    const char *name; // with "/" between folders
    Kind kind;
    int64_t size;
    const char *sha256;
};

struct FixtureArchive {
    const char *file;
    int64_t offset;
    bool solid;
    RarBackend backend; // that unpacks every file member
    QList<ExpectedMember> members;
};

void PrintTo(const FixtureArchive &archive, std::ostream *os)
{
    *os << archive.file;
}

const char *const kTestTxt = "5a5f16e01faf8adf92eb4499a2d3e93010c4b41dbb7f698f4a8466d9f58e6dd2";
const char *const kWinTxt = "2d45c5f87d1b6cef59a1d67a0ddeea9c75a7df81e5b64d30ecff39199b411bd9";
const char *const kLnk = "08b633f146f22534956b11bbc92e85f3f975e2820ecb892f958db5ae7bd7cf1f";
const char *const kHtml = "ee16390e87152d7dec632ae2b37566da6135966e46b5166e6f40a1c827fa61ad";
const char *const kExe = "8557928804f57ecc340b3bb38b095a3607474ec8deb0076f316fcfe02b562106";
const char *const kJpg = "b251c7501fb0f55dd4a92feabe0a6f5733bc40a02679498155fae9b30138fc53";
const char *const kRuTxt = "4d581d93d369f6e1c9b295ff38d82dabd577f927dfaf0c35818c015c85e322d9";
const char *const kStest = "2eaebb4c18cdef7f20089f8a2fa3475bc59c2a193f66e2f1513609a4bef13e22";

const QList<ExpectedMember> kCompressedTree{
    {.name = "LibarchiveAddingTest.html", .kind = Kind::File, .size = 20111, .sha256 = kHtml},
    {.name = "testlink", .kind = Kind::Link, .size = 25, .sha256 = nullptr},
    {.name = "testdir/test.txt", .kind = Kind::File, .size = 20, .sha256 = kTestTxt},
    {.name = "testdir/LibarchiveAddingTest.html", .kind = Kind::File, .size = 20111, .sha256 = kHtml},
    {.name = "testdir", .kind = Kind::Dir, .size = 0, .sha256 = nullptr},
    {.name = "testemptydir", .kind = Kind::Dir, .size = 0, .sha256 = nullptr},
};

const QList<FixtureArchive> kFixtureArchives{
    {.file = "test_read_format_rar.rar", .offset = 0, .solid = false, .backend = RarBackend::Libarchive,
     .members = {
        {"test.txt", Kind::File, 20, kTestTxt},
        {"testlink", Kind::Link, 8, nullptr},
        {"testdir/test.txt", Kind::File, 20, kTestTxt},
        {"testdir", Kind::Dir, 0, nullptr},
        {"testemptydir", Kind::Dir, 0, nullptr}}},
    {.file = "test_read_format_rar_windows.rar", .offset = 0, .solid = false,
     .backend = RarBackend::Libarchive, .members = {
        {"testdir/test.txt", Kind::File, 16, kWinTxt},
        {"test.txt", Kind::File, 16, kWinTxt},
        {"testshortcut.lnk", Kind::File, 441, kLnk},
        {"testdir", Kind::Dir, 0, nullptr},
        {"testemptydir", Kind::Dir, 0, nullptr}}},
    {.file = "test_read_format_rar_compress_normal.rar", .offset = 0, .solid = false,
     .backend = RarBackend::Libarchive, .members = kCompressedTree},
    {.file = "test_read_format_rar_compress_best.rar", .offset = 0, .solid = false,
     .backend = RarBackend::Libarchive, .members = kCompressedTree},
    {.file = "test_read_format_rar_filter.rar", .offset = 0, .solid = false,
     .backend = RarBackend::Libarchive, .members = {
        {"bsdcat.exe", Kind::File, 204288,
         "a961532b3a196e0b2c0126ad6f35d511c9fdfeadacbe78a1b15dc221251ad9a2"}}},
    {.file = "test_read_format_rar_sfx.exe", .offset = 98816, .solid = false,
     .backend = RarBackend::Libarchive, .members = {
        {"test.txt", Kind::File, 16, kWinTxt},
        {"testshortcut.lnk", Kind::File, 441, kLnk},
        {"testdir/test.txt", Kind::File, 16, kWinTxt},
        {"testdir", Kind::Dir, 0, nullptr},
        {"testemptydir", Kind::Dir, 0, nullptr}}},
    {.file = "test_read_format_rar_unicode.rar", .offset = 0, .solid = false,
     .backend = RarBackend::Libarchive, .members = {
        {"表だよ/新しいフォルダ/新規テキスト ドキュメント.txt", Kind::File, 0,
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"表だよ/漢字長いファイル名long-filename-in-漢字.txt", Kind::File, 5,
         "7faabe854be71defacd1fd3b0403f2c54f446dd60a46db60b7d823cf988a6deb"},
        {"表だよ/新しいフォルダ", Kind::Dir, 0, nullptr},
        {"表だよ", Kind::Dir, 0, nullptr},
        {"表だよ/ファイル", Kind::Link, 54, nullptr},
        {"abcdefghijklmnopqrsテスト.txt", Kind::File, 16,
         "84674f2bcd7325f909505e1532c6a07fdd33d441168618f5aa24f8346f6bec6e"}}},
    {.file = "test_read_format_rar_subblock.rar", .offset = 0, .solid = false,
     .backend = RarBackend::Libarchive, .members = {
        {"test.txt", Kind::File, 20, kTestTxt}}},
    {.file = "test_read_format_rar_noeof.rar", .offset = 0, .solid = false, .backend = RarBackend::Libarchive,
     .members = {
        {"test.txt", Kind::File, 20, kTestTxt}}},
    {.file = "sharpcompress_Rar2.rar", .offset = 0, .solid = false, .backend = RarBackend::Unarchiver,
     .members = {
        {"exe", Kind::Dir, 0, nullptr},
        {"jpg", Kind::Dir, 0, nullptr},
        {"exe/test.exe", Kind::File, 45056, kExe},
        {"jpg/test.jpg", Kind::File, 40372, kJpg},
        {"тест.txt", Kind::File, 15498, kRuTxt}}},
    {.file = "sharpcompress_Rar15.rar", .offset = 0, .solid = false, .backend = RarBackend::Unarchiver,
     .members = {
        {"EXE", Kind::Dir, 0, nullptr},
        {"EXE/TEST.EXE", Kind::File, 45056, kExe},
        {"JPG", Kind::Dir, 0, nullptr},
        {"JPG/TEST.JPG", Kind::File, 40372, kJpg},
        {"TECT.TXT", Kind::File, 15498, kRuTxt}}},
    {.file = "sharpcompress_Rar.solid.rar", .offset = 0, .solid = true, .backend = RarBackend::Unarchiver,
     .members = {
        {"тест.txt", Kind::File, 15498, kRuTxt},
        {"exe/test.exe", Kind::File, 45056, kExe},
        {"jpg/test.jpg", Kind::File, 40372, kJpg},
        {"Empty", Kind::Dir, 0, nullptr},
        {"exe", Kind::Dir, 0, nullptr},
        {"jpg", Kind::Dir, 0, nullptr}}},
    {.file = "rarfile_rar3-solid.rar", .offset = 0, .solid = true, .backend = RarBackend::Unarchiver,
     .members = {
        {"stest1.txt", Kind::File, 2048, kStest},
        {"stest2.txt", Kind::File, 2048, kStest}}},
    {.file = "rarfile_rar2-unix-owner.rar", .offset = 0, .solid = false, .backend = RarBackend::Unarchiver,
     .members = {
        {"file.txt", Kind::File, 4,
         "b5bb9d8014a0f9b1d61e21e796d78dccdf1352f23cd32812f4850b878ae4944c"}}},
};

} // namespace

class FixtureArchives : public testing::TestWithParam<FixtureArchive> {
protected:
    void SetUp() override
    {
        if (!QDir(fixtureFolder()).exists())
            GTEST_SKIP() << "RAR fixtures not found in " << qPrintable(fixtureFolder())
                         << " (set TORVANE_FIXTURES to the shared fixtures folder)";
    }
};

TEST_P(FixtureArchives, ListAndUnpackEveryMemberExactly)
{
    const FixtureArchive &expected = GetParam();
    RarArchive archive;
    ASSERT_TRUE(archive.open(fixtureFolder() + QLatin1Char('/') + QString::fromUtf8(expected.file), expected.offset));
    EXPECT_EQ(archive.isSolid(), expected.solid);
    ASSERT_EQ(archive.members().size(), expected.members.size());
    for (qsizetype i = 0; i < expected.members.size(); ++i) {
        const RarMember &member = archive.members()[i];
        const ExpectedMember &want = expected.members[i];
        SCOPED_TRACE(want.name);
        EXPECT_EQ(member.index, i);
        EXPECT_EQ(slashed(member.name), QString::fromUtf8(want.name));
        EXPECT_EQ(member.unpackedSize, want.size);
        EXPECT_EQ(member.isDirectory, want.kind == Kind::Dir);
        EXPECT_EQ(member.isSymlink, want.kind == Kind::Link);
        EXPECT_FALSE(member.isEncrypted);
        const std::optional<QByteArray> content = archive.unpack(member);
        if (want.kind != Kind::File) {
            EXPECT_FALSE(content) << "folders and links have no content to unpack";
            continue;
        }
        ASSERT_TRUE(content);
        EXPECT_EQ(content->size(), want.size);
        EXPECT_EQ(sha256(*content), QByteArray(want.sha256));
        EXPECT_EQ(archive.lastBackend(), expected.backend);
    }
}

TEST_P(FixtureArchives, UnpackingOutOfOrderGivesTheSameBytes)
{
    const FixtureArchive &expected = GetParam();
    RarArchive archive;
    ASSERT_TRUE(archive.open(fixtureFolder() + QLatin1Char('/') + QString::fromUtf8(expected.file), expected.offset));
    ASSERT_EQ(archive.members().size(), expected.members.size());
    for (qsizetype i = expected.members.size() - 1; i >= 0; --i) {
        if (expected.members[i].kind != Kind::File)
            continue;
        const std::optional<QByteArray> content = archive.unpack(archive.members()[i]);
        ASSERT_TRUE(content) << expected.members[i].name;
        EXPECT_EQ(sha256(*content), QByteArray(expected.members[i].sha256)) << expected.members[i].name;
    }
}

INSTANTIATE_TEST_SUITE_P(PublicSuites, FixtureArchives, testing::ValuesIn(kFixtureArchives),
    CaseName());

TEST(RarEncryptedFixture, EncryptedMembersAreSkippedAndThePlainOnesUnpacked)
{
    const QString path = fixtureFolder() + QStringLiteral("/test_read_format_rar4_encrypted.rar");
    if (!QFile::exists(path))
        GTEST_SKIP() << "RAR fixtures not found in " << qPrintable(fixtureFolder());
    RarArchive archive;
    ASSERT_TRUE(archive.open(path));
    ASSERT_EQ(archive.members().size(), 4);
    const QStringList names{"a.txt", "b.txt", "c.txt", "d.txt"};
    for (int i = 0; i < 4; ++i) {
        const RarMember &member = archive.members()[i];
        EXPECT_EQ(member.name, names[i]);
        const bool encrypted = i == 1 || i == 3;
        EXPECT_EQ(member.isEncrypted, encrypted);
        const std::optional<QByteArray> content = archive.unpack(member);
        EXPECT_EQ(content.has_value(), !encrypted) << qPrintable(member.name);
        if (content) {
            EXPECT_EQ(content->size(), 18);
        }
    }
}

TEST(RarFixtureWithoutUnar, MembersOnlyUnarReadsFailWhileLibarchiveOnesStillUnpack)
{
    if (!QDir(fixtureFolder()).exists())
        GTEST_SKIP() << "RAR fixtures not found in " << qPrintable(fixtureFolder());
    QTemporaryDir emptyBin;
    const ScopedEnv noHelpers("PATH", QFile::encodeName(emptyBin.path()));
    RarArchive solid;
    ASSERT_TRUE(solid.open(fixtureFolder() + QStringLiteral("/rarfile_rar3-solid.rar")));
    ASSERT_EQ(solid.members().size(), 2);
    EXPECT_FALSE(solid.unpack(solid.members()[0]));
    EXPECT_FALSE(solid.unpack(solid.members()[1]));
    RarArchive plain;
    ASSERT_TRUE(plain.open(fixtureFolder() + QStringLiteral("/test_read_format_rar_compress_best.rar")));
    EXPECT_TRUE(plain.unpack(plain.members()[0]));
}

// Archives of our own writer, inside self-extracting sources.
class WrittenArchive : public PrivateTempFolder {
protected:
    QString writeArchive(const QByteArray &archive) { return writeSource(MakeSelfExtractingSource(archive)); }
};

TEST_F(WrittenArchive, StoredMembersReadInPlaceAtTheModuleOffset)
{
    const QByteArray movie("\x00\x01\x02\x03\x04" "FWS\x0a", 9);
    const QString path = writeArchive(WriteStoredRar({
        {"readme.txt", "hello", false, false, false, 20, {}, {}},
        {"movies", {}, true, false, false, 20, {}, {}},
        {"movies\\main.swf", movie, false, false, false, 20, {}, {}},
    }));
    RarArchive archive;
    ASSERT_TRUE(archive.open(path, kSfxModuleSize));
    ASSERT_EQ(archive.members().size(), 3);
    EXPECT_EQ(archive.members()[2].name, QStringLiteral("movies\\main.swf"));
    EXPECT_TRUE(archive.members()[1].isDirectory);
    const std::optional<QByteArray> content = archive.unpack(archive.members()[2]);
    ASSERT_TRUE(content);
    EXPECT_EQ(*content, movie);
    EXPECT_EQ(archive.lastBackend(), RarBackend::Libarchive);
    EXPECT_EQ(archive.unpack(archive.members()[0]), QByteArray("hello"));
    EXPECT_TRUE(tempEntries().isEmpty()) << "libarchive reads in place, without a copy";
}

TEST_F(WrittenArchive, StoredMemberWhoseCrcDoesNotMatchIsRefused)
{
    const QString path = writeArchive(WriteStoredRar({
        {"bad.swf", "0123456789abcdef", false, false, false, 20, 0xDEADBEEFu, {}},
        {"good.swf", "0123456789abcdef", false, false, false, 20, {}, {}},
    }));
    {
        RarArchive archive;
        ASSERT_TRUE(archive.open(path, kSfxModuleSize));
        ASSERT_EQ(archive.members().size(), 2);
        EXPECT_FALSE(archive.unpack(archive.members()[0]));
        EXPECT_TRUE(tempEntries().isEmpty()) << "damaged stored bytes are not worth a copy for unar";
        EXPECT_TRUE(archive.unpack(archive.members()[1]));
    }
}

TEST_F(WrittenArchive, EncryptedMemberIsSkipped)
{
    const QString path = writeArchive(WriteStoredRar({
        {"secret.swf", "0123456789abcdef", false, true, false, 29, {}, {}},
    }));
    RarArchive archive;
    ASSERT_TRUE(archive.open(path, kSfxModuleSize));
    ASSERT_EQ(archive.members().size(), 1);
    EXPECT_TRUE(archive.members()[0].isEncrypted);
    EXPECT_FALSE(archive.unpack(archive.members()[0]));
}

TEST_F(WrittenArchive, SizeClaimOfGigabytesIsRefusedWithoutAllocating)
{
    const QString path = writeArchive(WriteStoredRar({
        {"huge.swf", "tiny", false, false, false, 20, {}, uint64_t{5} << 30},
    }));
    RarArchive archive;
    ASSERT_TRUE(archive.open(path, kSfxModuleSize));
    ASSERT_EQ(archive.members().size(), 1);
    EXPECT_EQ(archive.members()[0].unpackedSize, int64_t{5} << 30);
    EXPECT_FALSE(archive.unpack(archive.members()[0]));
}

// A RAR 2.9 member whose compressed stream defines a filter program
// claiming 2 GiB of static data, which libarchive allocates and fills.
// Decoding runs in the bounded helper, so this process stays small and the
// member is refused (unar, the fallback, rejects the data too).
TEST_F(WrittenArchive, FilterClaimingGigabytesOfStaticDataIsRefusedWithBoundedMemory)
{
    const QString path = writeArchive(WriteStoredRar({Rar29FilterMember("test1.swf", 0x7FFFFFFF, 2048)}));
    {
        RarArchive archive;
        ASSERT_TRUE(archive.open(path, kSfxModuleSize));
        ASSERT_EQ(archive.members().size(), 1);
        const bool measured = ResetPeakResidentSize();
        const int64_t before = PeakResidentSize();
        EXPECT_FALSE(archive.unpack(archive.members()[0]));
        if (measured) {
            EXPECT_LT(PeakResidentSize() - before, int64_t{64} << 20)
                << "the decoder's allocation reached this process";
        }
    }
    EXPECT_TRUE(tempEntries().isEmpty()) << "the copy made for unar is removed";
}

TEST_F(WrittenArchive, MembersUpToTheSizeLimitUnpackAndLargerOnesDoNot)
{
    const QByteArray data(1000, 'x');
    const QString path = writeArchive(WriteStoredRar({{"a.swf", data, false, false, false, 20, {}, {}}}));
    RarArchive archive;
    ASSERT_TRUE(archive.open(path, kSfxModuleSize));
    EXPECT_TRUE(archive.unpack(archive.members()[0], 1000));
    EXPECT_FALSE(archive.unpack(archive.members()[0], 999));
}

TEST_F(WrittenArchive, SolidArchiveGoesToUnarThroughACopyThatIsRemovedAfterwards)
{
    if (FindUnarchiver().isEmpty())
        GTEST_SKIP() << "unar is not installed";
    const QString path = writeArchive(WriteStoredRar({
        {"one.swf", "first member", false, false, false, 29, {}, {}},
        {"two.swf", "second member", false, false, true, 29, {}, {}},
    }, {true, true}));
    {
        RarArchive archive;
        ASSERT_TRUE(archive.open(path, kSfxModuleSize));
        EXPECT_TRUE(archive.isSolid());
        EXPECT_EQ(archive.unpack(archive.members()[1]), QByteArray("second member"));
        EXPECT_EQ(archive.lastBackend(), RarBackend::Unarchiver);
        EXPECT_EQ(archive.unpack(archive.members()[0]), QByteArray("first member"));
        EXPECT_EQ(tempEntries().size(), 1) << "one copy for every unar run";
    }
    EXPECT_TRUE(tempEntries().isEmpty()) << qPrintable(tempEntries().join(u' '));
}

TEST_F(WrittenArchive, DamagedHeaderEndsTheListAfterTheMembersBeforeIt)
{
    QByteArray rar = WriteStoredRar({
        {"one.swf", "first", false, false, false, 20, {}, {}},
        {"two.swf", "second", false, false, false, 20, {}, {}},
    });
    const qsizetype second = rar.indexOf("two.swf");
    rar[second] = 'T'; // the header CRC no longer matches
    RarArchive archive;
    ASSERT_TRUE(archive.open(writeArchive(rar), kSfxModuleSize));
    ASSERT_EQ(archive.members().size(), 1);
    EXPECT_EQ(archive.members()[0].name, QStringLiteral("one.swf"));
}

TEST_F(WrittenArchive, BytesThatAreNoRar4ArchiveListNoMembers)
{
    const QList<QByteArray> notRar4{
        QByteArray("Rar!\x1a\x07\x01\x00rest of a RAR 5 archive", 30),
        QByteArray("Rar!"),
        QByteArray(),
        QByteArray(5000, '\xff'),
    };
    for (const QByteArray &bytes : notRar4) {
        RarArchive archive;
        ASSERT_TRUE(archive.open(writeArchive(bytes), kSfxModuleSize));
        EXPECT_TRUE(archive.members().isEmpty());
    }
}

TEST_F(WrittenArchive, FileErrorsCarryTheirErrorNumber)
{
    const struct {
        QString path;
        int error;
    } rows[] = {
        {.path = sourcePath(QStringLiteral("absent.exe")), .error = ENOENT},
        {.path = tempFolder(), .error = EISDIR},
        {.path = QStringLiteral("/dev/null"), .error = EINVAL},  // no regular file
    };
    for (const auto &row : rows) {
        RarArchive archive;
        errno = 0;
        const IoResult opened = archive.open(row.path, kSfxModuleSize);
        EXPECT_FALSE(opened) << qPrintable(row.path);
        EXPECT_EQ(opened.error, row.error) << qPrintable(row.path);
        EXPECT_TRUE(archive.members().isEmpty());
    }
}

namespace {

// Start offsets of the block headers of an archive written by our writer.
QList<qsizetype> blockStarts(const QByteArray &rar)
{
    QList<qsizetype> starts;
    qsizetype at = 7;
    while (at + 7 <= rar.size()) {
        starts.append(at);
        const auto byte = [&rar](qsizetype i) { return static_cast<uint8_t>(rar[i]); };
        const qsizetype size = byte(at + 5) | (byte(at + 6) << 8);
        qsizetype data = 0;
        if (byte(at + 2) == 0x74)
            data = byte(at + 7) | (byte(at + 8) << 8) | (byte(at + 9) << 16) | (qsizetype{byte(at + 10)} << 24);
        at += size + data;
    }
    return starts;
}

} // namespace

TEST_F(WrittenArchive, DamagedHeadersWithValidCrcsNeverReadOutsideTheArchive)
{
    // Without unar every member stays in process, where a fault would show.
    QTemporaryDir emptyBin;
    const ScopedEnv noHelpers("PATH", QFile::encodeName(emptyBin.path()));
    const QByteArray original = WriteStoredRar({
        {"movies\\a.swf", QByteArray(300, 'a'), false, false, false, 20, {}, {}},
        {"b.swf", QByteArray(40, 'b'), false, false, false, 29, {}, {}},
        {"c.swf", "c", false, false, false, 20, {}, {}},
    });
    const QList<qsizetype> starts = blockStarts(original);
    ASSERT_EQ(starts.size(), 5);
    uint32_t seed = 12345;
    auto next = [&seed] { seed = seed * 1103515245u + 12345u; return seed >> 8; };
    for (int round = 0; round < 400; ++round) {
        QByteArray rar = original;
        const qsizetype block = starts[static_cast<qsizetype>(next() % starts.size())];
        const qsizetype headerSize = static_cast<uint8_t>(rar[block + 5]) | (static_cast<uint8_t>(rar[block + 6]) << 8);
        for (int flips = 1 + static_cast<int>(next() % 3); flips > 0; --flips)
            rar[block + 2 + static_cast<qsizetype>(next() % (headerSize - 2))] = static_cast<char>(next());
        const qsizetype newSize = static_cast<uint8_t>(rar[block + 5]) | (static_cast<uint8_t>(rar[block + 6]) << 8);
        if (newSize >= 7 && block + newSize <= rar.size()) {
            const uint16_t crc = RarHeaderCrc(rar.mid(block + 2, newSize - 2));
            rar[block] = static_cast<char>(crc & 0xFF);
            rar[block + 1] = static_cast<char>(crc >> 8);
        }
        RarArchive archive;
        ASSERT_TRUE(archive.open(writeArchive(rar), kSfxModuleSize));
        for (const RarMember &member : archive.members()) {
            EXPECT_LE(member.dataOffset, archive.length());
            const std::optional<QByteArray> content = archive.unpack(member, 1 << 16);
            if (content) {
                EXPECT_EQ(content->size(), member.unpackedSize);
            }
        }
    }
}

TEST_F(WrittenArchive, ListStopsAtTheMemberLimit)
{
    QList<RarWriterMember> members(kMaxRarMembers + 1);
    for (qsizetype i = 0; i < members.size(); ++i)
        members[i].name = QByteArray::number(i);
    RarArchive archive;
    ASSERT_TRUE(archive.open(writeArchive(WriteStoredRar(members)), kSfxModuleSize));
    ASSERT_EQ(archive.members().size(), kMaxRarMembers);
    EXPECT_EQ(archive.members().back().name, QString::number(kMaxRarMembers - 1));
}

namespace {

// The fuzz target reads archives from memory; they must list and unpack
// as the same bytes do from a file, and no bytes at all must read as an
// empty part rather than a read error.
TEST(ArchiveBytes, ListAndUnpackLikeTheFileAndEmptyBytesAreNoReadError)
{
    const QByteArray archive = WriteStoredRar({
        {"a.txt", "alpha", false, false, false, 20, {}, {}},
        {"b.txt", "beta!", false, false, false, 20, {}, {}},
    });
    ArchivePart part;
    part.openBytes(reinterpret_cast<const uint8_t *>(archive.constData()), archive.size());
    EXPECT_EQ(part.length(), archive.size());
    RarCatalogue catalogue;
    ASSERT_TRUE(ReadRarCatalogue(part, catalogue));
    ASSERT_EQ(catalogue.members.size(), 2);
    EXPECT_EQ(catalogue.members[1].name, QStringLiteral("b.txt"));
    LibarchiveRarReader reader(part);
    EXPECT_EQ(reader.unpack(1, 5), QByteArray("beta!"));
    EXPECT_EQ(reader.unpack(0, 5), QByteArray("alpha"));  // earlier: starts again
    char byte = 0;
    const PartRead atTheEnd = part.readAt(archive.size(), &byte, 1);
    EXPECT_TRUE(atTheEnd.ok());
    EXPECT_EQ(atTheEnd.count, 0);

    ArchivePart empty;
    empty.openBytes(nullptr, 0);
    RarCatalogue none;
    EXPECT_TRUE(ReadRarCatalogue(empty, none));
    EXPECT_TRUE(none.members.isEmpty());
}

} // namespace
