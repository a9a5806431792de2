// A member handed over in pieces: kept in memory while small, then in a
// file of the run's temporary folder, which goes with the spill.

#include "containers/MemberSpill.h"

#include "support/PrivateTempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace torvane;
using namespace torvane::test;

namespace {

// Hands byte patterns to a spill in pieces and checks where they end up and that they read back
// unchanged. The limit given to the spill decides between memory and a file, and the tests set it
// on either side of the data's size. They also cover starting over and runs of zeros.
QByteArray Counting(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The second term breaks the repeat that i * 7 alone would have every 256 bytes: byte 0 is 0
    // but byte 256 is 1, so a misplaced piece shows.
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
}

// The last piece may be shorter: 100,000 bytes in pieces of 4,096 make 24 full ones and one of
// 1,696.
void HandOver(MemberSpill &spill, const QByteArray &bytes, qsizetype piece)
{
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        ASSERT_TRUE(spill.take(ByteView(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)))));
}

class MemberSpillTest : public PrivateTempFolder {};

TEST_F(MemberSpillTest, SmallMemberStaysInMemoryAndALargerOneGoesToAFileWhole)
{
    const QByteArray bytes = Counting(100000);
    QString file;
    {
        // A member of exactly the limit stays in memory; one byte less in the limit sends it to a
        // file.
        MemberSpill small(100000);
        HandOver(small, bytes, 4096);
        EXPECT_TRUE(small.file().isEmpty());
        EXPECT_EQ(small.inMemory(), bytes);

        MemberSpill large(99999);
        HandOver(large, bytes, 4096);
        EXPECT_TRUE(large.inMemory().isEmpty());
        EXPECT_EQ(large.length(), bytes.size());
        // The path is kept outside the block because the spill is gone by the time the file's
        // absence is checked.
        file = large.file();
        ASSERT_TRUE(file.startsWith(RunTempFolder().path)) << qPrintable(file);
        EXPECT_EQ(ReadAll(file), bytes);
    }
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(MemberSpillTest, RestartDropsWhatWasHandedInMemoryAndInTheFile)
{
    const QByteArray first = Counting(50000);
    // Shorter than the first and starting with another byte, so leftovers at either end would
    // show.
    const QByteArray second = Counting(30000).mid(7);
    // The first limit keeps all in memory; the second is passed at the second piece.
    for (const qsizetype inMemory : {qsizetype{1} << 20, qsizetype{1000}}) {
        MemberSpill spill(inMemory);
        HandOver(spill, first, 1000);
        ASSERT_TRUE(spill.restart());
        HandOver(spill, second, 1000);
        EXPECT_EQ(spill.length(), second.size());
        EXPECT_EQ(spill.file().isEmpty() ? spill.inMemory() : ReadAll(spill.file()), second) << inMemory;
    }
}

TEST_F(MemberSpillTest, ZerosInTheFileAreLeftHolesAndReadBackAsZeros)
{
    // Zeros in the middle and at the end: the file's size still counts the last.
    const qsizetype piece = 1 << 20;
    const QByteArray data = Counting(piece);
    const QByteArray zeros(piece, '\0');
    const QList<QByteArray> pieces{data, zeros, zeros, data, zeros, zeros, zeros};
    MemberSpill spill(1000);
    QByteArray whole;
    for (const QByteArray &bytes : pieces) {
        ASSERT_TRUE(spill.take(ByteView(QByteArrayView(bytes))));
        whole += bytes;
    }
    ASSERT_FALSE(spill.file().isEmpty());
    EXPECT_EQ(spill.length(), whole.size());
    EXPECT_EQ(ReadAll(spill.file()), whole);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(spill.file()).constData(), &info), 0);
    // The blocks count 512 bytes each. Two pieces hold data, so a bound of four leaves the file
    // system some room and still fails if the zeros were stored.
    EXPECT_LT(int64_t{info.st_blocks} * 512, 4 * piece) << "the five pieces of zeros take no room";
}

} // namespace
