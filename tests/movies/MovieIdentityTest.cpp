// The digests that tell one movie from another whatever file holds it.

#include "movies/MovieIdentity.h"

#include "support/SwfWriter.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <zlib.h>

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

// Large movies are digested piece by piece, and from 1 MiB on over two
// threads: each digest must still be the one of the whole bytes, whatever
// the length is to the pieces.
TEST(MovieIdentity, LargeMoviesGiveTheDigestsOfTheWholeBytes)
{
    constexpr qsizetype kPiece = 256 << 10;
    for (const qsizetype size : {kPiece - 1, kPiece, kPiece + 1, 3 * kPiece + 5, 4 * kPiece - 1, 4 * kPiece, 9 * kPiece + 7}) {
        SCOPED_TRACE(size);
        QByteArray file(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            file[i] = static_cast<char>((i * 131) ^ (i >> 9));
        const QByteArray body = file.mid(5);
        const MovieIdentity identity = Identify(file, body);
        EXPECT_EQ(identity.sha256, QCryptographicHash::hash(file, QCryptographicHash::Sha256).toHex());
        EXPECT_EQ(identity.sha1, QCryptographicHash::hash(file, QCryptographicHash::Sha1).toHex());
        EXPECT_EQ(identity.md5, QCryptographicHash::hash(file, QCryptographicHash::Md5).toHex());
        EXPECT_EQ(identity.body_sha256, QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
        const uLong crc = ::crc32(::crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(file.constData()),
                                  static_cast<uInt>(file.size()));
        EXPECT_EQ(identity.crc32, QByteArray::number(qulonglong(crc), 16).rightJustified(8, '0'));
    }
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
