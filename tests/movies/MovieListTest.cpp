#include "movies/MovieRecord.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace torvane;

TEST(MovieList, ClearingAnEmptyListLeavesItEmpty)
{
    MovieList list;
    ClearMovieList(&list);
    EXPECT_EQ(list.size(), 0);
    ClearMovieList(nullptr);
}

TEST(MovieList, ClearingDeletesTempFilesAndSkipsOnesAlreadyGone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    MovieList list;
    embed_headinf present;
    present.temp_path = dir.filePath("~tmp0.swf");
    QFile f(present.temp_path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    embed_headinf gone;
    gone.temp_path = dir.filePath("~tmp1.swf");
    EXPECT_EQ(AppendMovie(list, present), 0);
    EXPECT_EQ(AppendMovie(list, gone), 1);

    ClearMovieList(&list);
    EXPECT_EQ(list.size(), 0);
    EXPECT_FALSE(QFile::exists(present.temp_path));
}
