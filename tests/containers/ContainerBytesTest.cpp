// A container's bytes handed to its readers: what a read or a copy gives,
// and, when it fails, why, in words that reach the walk's report.

#include "containers/ArchivePart.h"
#include "containers/ContainerBytes.h"
#include "containers/ContainerOpener.h"
#include "containers/SevenZipContainer.h"

#include "support/CaseName.h"
#include "support/FileBytes.h"
#include "support/PrivateTempFolder.h"
#include "support/RarWriter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

using namespace torvane;
using namespace torvane::test;

namespace {

QString SystemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// ---- Reads of a part --------------------------------------------------------

const QByteArray kPartBytes("0123456789");

struct ReadCase {
    std::string name;
    bool opened;          // on kPartBytes, else never opened
    int64_t position;
    int64_t count;
    int error;            // 0: a read of `bytes`
    QByteArray bytes;
};

void PrintTo(const ReadCase &row, std::ostream *os)
{
    *os << row.name;
}

class PartReads : public ::testing::TestWithParam<ReadCase> {};

TEST_P(PartReads, GivesTheBytesOrWhyThereAreNone)
{
    const ReadCase &row = GetParam();
    ArchivePart part;
    if (row.opened)
        part.openBytes(reinterpret_cast<const uint8_t *>(kPartBytes.constData()), kPartBytes.size());
    QByteArray buffer(16, '\0');
    const PartRead read = part.readAt(row.position, buffer.data(), row.count);
    EXPECT_EQ(read.result.error, row.error);
    EXPECT_EQ(buffer.left(read.count), row.bytes);
    if (row.error != 0) {
        EXPECT_EQ(read.result.describe(), SystemText(row.error));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reads, PartReads,
    ::testing::Values(ReadCase{"WithinThePart", true, 2, 3, 0, "234"},
                      ReadCase{"CutAtThePartsEnd", true, 8, 5, 0, "89"},
                      ReadCase{"AtThePartsEndNothingAndNoError", true, 10, 1, 0, ""},
                      ReadCase{"BeforeThePartIsAnInvalidArgument", true, -1, 1, EINVAL, ""},
                      ReadCase{"OfAPartNeverOpenedIsABadDescriptor", false, 0, 1, EBADF, ""}),
    CaseName{});

// ---- A copy for programs that take a path -----------------------------------

struct CopyCase {
    std::string name;
    // The range, given a folder to make its file in.
    std::function<ContainerBytes(const QString &folder)> range;
    int error;            // 0: a copy of `bytes`
    QByteArray bytes;
};

void PrintTo(const CopyCase &row, std::ostream *os)
{
    *os << row.name;
}

const QByteArray kFileBytes = QByteArray("head") + QByteArray(3 << 20, 'x') + QByteArray("tail");

class ContainerCopy : public PrivateTempFolder, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(ContainerCopy, HoldsExactlyTheRangeOrNamesWhyNot)
{
    ContainerBytes bytes = GetParam().range(sourcePath({}));
    const PreparedPath copy = bytes.asFile();
    EXPECT_EQ(copy.result.error, GetParam().error) << qPrintable(copy.result.describe());
    if (GetParam().error != 0) {
        EXPECT_TRUE(copy.path.isEmpty());
        EXPECT_EQ(copy.result.describe(), SystemText(GetParam().error));
        return;
    }
    EXPECT_EQ(ReadFile(copy.path), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Copies, ContainerCopy,
    ::testing::Values(
        CopyCase{"OfBytesInMemory",
                 [](const QString &) { return ContainerBytes::InMemory(kFileBytes, 4, 3 << 20); },
                 0, QByteArray(3 << 20, 'x')},
        CopyCase{"OfAFilesMiddleOverSeveralPieces",
                 [](const QString &folder) {
                     EXPECT_TRUE(WriteFile(folder + "/a.bin", kFileBytes));
                     return ContainerBytes::InFile(folder + "/a.bin", 4, (3 << 20) + 2);
                 },
                 0, QByteArray(3 << 20, 'x') + "ta"},
        CopyCase{"OfAFileThatIsGoneSaysSo",
                 [](const QString &folder) { return ContainerBytes::InFile(folder + "/gone.bin", 4, 100); },
                 ENOENT, {}},
        CopyCase{"OfAFileShorterThanTheRangeIsAnInputError",
                 [](const QString &folder) {
                     EXPECT_TRUE(WriteFile(folder + "/short.bin", kFileBytes.left(50)));
                     return ContainerBytes::InFile(folder + "/short.bin", 4, 100);
                 },
                 EIO, {}},
        CopyCase{"OfAFolderSaysItIsAFolder",
                 [](const QString &folder) { return ContainerBytes::InFile(folder, 4, 100); },
                 EISDIR, {}}),
    CaseName{});

// ---- The reason in the opener's words ---------------------------------------

class ContainerOpenFailure : public PrivateTempFolder {};

// The RAR reader takes a file: a range that cannot be copied into one says
// why, not whatever the system said last.
TEST_F(ContainerOpenFailure, RarRangeThatCannotBeCopiedNamesTheCopysReason)
{
    const QString path = writeSource(WriteStoredRar({}).left(30), QStringLiteral("cut.rar"));
    QString error;
    errno = ENOSPC;  // what a stale reading would report
    const auto opened = OpenContainer(ContainerFormat::Rar4, ContainerBytes::InFile(path, 4, 100), 1 << 20, error);
    EXPECT_FALSE(opened);
    EXPECT_EQ(error, QStringLiteral("RAR: ") + SystemText(EIO));
}

TEST_F(ContainerOpenFailure, SevenZipRangeThatCannotBeCopiedNamesTheCopysReason)
{
    if (FindSevenZip().isEmpty())
        GTEST_SKIP() << "7zz (package 7zip) is not installed";
    QString error;
    const auto opened = OpenContainer(ContainerFormat::SevenZip,
                                      ContainerBytes::InFile(sourcePath(QStringLiteral("gone.7z")), 4, 100),
                                      1 << 20, error);
    EXPECT_FALSE(opened);
    EXPECT_TRUE(error.contains(QStringLiteral("cannot write the container for 7-Zip: ") + SystemText(ENOENT)))
        << qPrintable(error);
}

} // namespace
