// The digests that tell one movie from another whatever file holds it.

#include "movies/MovieIdentity.h"

#include "support/SwfWriter.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

using namespace torvane;
using namespace torvane::test;

namespace {

MovieIdentity Identify(const QByteArray &file, const QByteArray &body)
{
    return IdentifyMovie(ByteView(QByteArrayView(file)), ByteView(QByteArrayView(body)));
}

TEST(MovieIdentity, DigestsAreOfTheExactBytesInLowercaseHex)
{
    const QByteArray file = SmallMovie(3);
    const MovieIdentity identity = Identify(file, file.mid(8));
    EXPECT_EQ(identity.sha256, QCryptographicHash::hash(file, QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(identity.sha1, QCryptographicHash::hash(file, QCryptographicHash::Sha1).toHex());
    EXPECT_EQ(identity.md5, QCryptographicHash::hash(file, QCryptographicHash::Md5).toHex());
    EXPECT_EQ(identity.body_sha256, QCryptographicHash::hash(file.mid(8), QCryptographicHash::Sha256).toHex());
}

TEST(MovieIdentity, Crc32IsEightDigitsEvenWithLeadingZeros)
{
    EXPECT_EQ(Identify("a", {}).crc32, "e8b7be43");
    EXPECT_EQ(Identify("x31", {}).crc32, "001685f0");
    EXPECT_EQ(Identify({}, {}).crc32, "00000000");
}

TEST(MovieIdentity, PlainZlibAndLzmaCopiesShareTheBodyDigestOnly)
{
    SwfWriter movie;
    movie.frameCount(4).showFrame().end();
    const QByteArray body = movie.body();
    const QByteArray plain = SwfWriter(movie).bytes();
    const QByteArray zlib = SwfWriter(movie).compressed().bytes();
    const QByteArray lzma = SwfWriter(movie).lzma().bytes();
    const MovieIdentity a = Identify(plain, body);
    const MovieIdentity b = Identify(zlib, body);
    const MovieIdentity c = Identify(lzma, body);
    EXPECT_EQ(a.body_sha256, b.body_sha256);
    EXPECT_EQ(a.body_sha256, c.body_sha256);
    EXPECT_NE(a.sha256, b.sha256);
    EXPECT_NE(b.sha256, c.sha256);
}

} // namespace
