// Movies inside movies: the decoded body of every compressed movie is
// searched like a source, a few levels deep; what it holds is listed right
// after it, naming where it sits, and copied byte for byte. Plain movies
// inside plain ones keep the list the scan has always given.

#include "discovery/SourceScan.h"

#include "support/CaseName.h"
#include "support/PrivateTempFolder.h"
#include "support/ProjectorWriter.h"
#include "support/SwfWriter.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <functional>
#include <ostream>

using namespace torvane;
using namespace torvane::test;

namespace {

enum class Kind { Plain, Zlib, Lzma };

SwfWriter Shell(Kind kind, uint8_t rate)
{
    SwfWriter w;
    w.frameRate(0, rate);
    if (kind == Kind::Zlib)
        w.compressed();
    if (kind == Kind::Lzma)
        w.lzma();
    return w;
}

// A movie of `kind` whose frame rate tells it apart.
QByteArray Leaf(Kind kind, uint8_t rate)
{
    return Shell(kind, rate).setBackgroundColor({rate, 0, 0}).showFrame().end().bytes();
}

// A loader of `kind` carrying `inner` movies in DefineBinaryData tags,
// after `padding` zero bytes (which keep the compressor from storing what
// follows as it is).
QByteArray Loader(Kind kind, uint8_t rate, const QList<QByteArray> &inner, int padding = 0)
{
    SwfWriter w = Shell(kind, rate);
    if (padding > 0)
        w.tag(kTagDefineShape, QByteArray(padding, '\0'));
    uint16_t id = 1;
    for (const QByteArray &movie : inner)
        w.defineBinaryData(id++, movie);
    return w.showFrame().end().bytes();
}

struct Listed {
    QByteArray bytes;         // what the temporary file must hold
    QList<qsizetype> inside;  // list indexes of the movies around it
    int rate;                 // to tell the movies apart
};

struct NestedCase {
    const char *name;
    std::function<QByteArray()> source;
    std::function<QList<Listed>()> expected;
};
void PrintTo(const NestedCase &c, std::ostream *os) { *os << c.name; }

// A zlib loader (rate 1) whose stream stores its body as it is, so the
// movies it carries lie verbatim in the source too.
QByteArray StoredLoader(const QList<QByteArray> &inner)
{
    const QByteArray plain = Loader(Kind::Plain, 1, inner);
    const QByteArray body = plain.mid(8);
    uLongf capacity = compressBound(uLong(body.size()));
    QByteArray stream(qsizetype(capacity), '\0');
    compress2(reinterpret_cast<Bytef *>(stream.data()), &capacity, reinterpret_cast<const Bytef *>(body.constData()),
              uLong(body.size()), Z_NO_COMPRESSION);
    stream.truncate(qsizetype(capacity));
    return "CWS" + plain.mid(3, 5) + stream;
}

const QByteArray kInnerZlib = Leaf(Kind::Zlib, 2);
const QByteArray kInnerLzma = Leaf(Kind::Lzma, 3);
const QByteArray kInnerPlain = Leaf(Kind::Plain, 4);

QByteArray InProjector(const QList<QByteArray> &movies)
{
    ProjectorWriter projector;
    projector.prefix(FakeProgramBytes(3000, 7));
    for (const QByteArray &movie : movies)
        projector.movie(movie).filler(FakeProgramBytes(200, 3));
    return projector.bytes();
}

// Compressed movies nested `levels` deep, each in a DefineBinaryData tag of
// the one before, alternating zlib and LZMA; rates 10, 11, ...
QList<QByteArray> Chain(int levels)
{
    QList<QByteArray> movies(levels);
    movies[levels - 1] = Leaf(levels % 2 ? Kind::Zlib : Kind::Lzma, uint8_t(10 + levels - 1));
    for (int i = levels - 2; i >= 0; --i)
        movies[i] = Loader(i % 2 ? Kind::Lzma : Kind::Zlib, uint8_t(10 + i), {movies[i + 1]}, 4000);
    return movies;
}

QList<Listed> ChainListed(int levels, int listedLevels)
{
    const QList<QByteArray> movies = Chain(levels);
    QList<Listed> listed;
    QList<qsizetype> inside;
    for (int i = 0; i < listedLevels; ++i) {
        listed.append({movies[i], inside, 10 + i});
        inside.append(i);
    }
    return listed;
}

class NestedMovies : public PrivateTempFolder, public ::testing::WithParamInterface<NestedCase> {};

TEST_P(NestedMovies, AreListedAfterTheirMovieAndCopiedAsTheyLie)
{
    const NestedCase &c = GetParam();
    MovieList list;
    const SourceReport report = FindMoviesInExe(writeSource(c.source()), &list);
    const QList<Listed> expected = c.expected();
    ASSERT_EQ(list.size(), expected.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i].info.frame_rate, expected[i].rate);
        EXPECT_EQ(list[i].inside, expected[i].inside);
        EXPECT_EQ(list[i].extent, expected[i].bytes.size());
        EXPECT_EQ(ReadAll(list[i].temp_path), expected[i].bytes);
    }
    EXPECT_TRUE(report.ok()) << qPrintable(report.describe());
    ClearMovieList(&list);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, NestedMovies,
    ::testing::Values(
        NestedCase{.name = "ZlibLoaderHoldingAZlibMovie",
                   .source = [] { return InProjector({Loader(Kind::Zlib, 1, {kInnerZlib})}); },
                   .expected = [] { return QList<Listed>{{Loader(Kind::Zlib, 1, {kInnerZlib}), {}, 1},
                                                        {kInnerZlib, {0}, 2}}; }},
        NestedCase{.name = "LzmaLoaderHoldingAnLzmaMovie",
                   .source = [] { return InProjector({Loader(Kind::Lzma, 1, {kInnerLzma})}); },
                   .expected = [] { return QList<Listed>{{Loader(Kind::Lzma, 1, {kInnerLzma}), {}, 1},
                                                        {kInnerLzma, {0}, 3}}; }},
        NestedCase{.name = "InnerMoviesComePlainFirstThenCompressedInOrder",
                   .source = [] { return InProjector({Loader(Kind::Zlib, 1, {kInnerLzma, kInnerPlain, kInnerZlib})}); },
                   .expected = [] {
                       return QList<Listed>{{Loader(Kind::Zlib, 1, {kInnerLzma, kInnerPlain, kInnerZlib}), {}, 1},
                                            {kInnerPlain, {0}, 4},
                                            {kInnerLzma, {0}, 3},
                                            {kInnerZlib, {0}, 2}};
                   }},
        NestedCase{.name = "EachOuterMovieIsFollowedByItsOwn",
                   .source = [] { return InProjector({Loader(Kind::Lzma, 1, {kInnerZlib}), Loader(Kind::Zlib, 5, {kInnerLzma})}); },
                   .expected = [] {
                       return QList<Listed>{{Loader(Kind::Lzma, 1, {kInnerZlib}), {}, 1},
                                            {kInnerZlib, {0}, 2},
                                            {Loader(Kind::Zlib, 5, {kInnerLzma}), {}, 5},
                                            {kInnerLzma, {2}, 3}};
                   }},
        NestedCase{.name = "ChainOfFourNamesEveryOuterMovie",
                   .source = [] { return InProjector({Chain(4)[0]}); },
                   .expected = [] { return ChainListed(4, 4); }},
        NestedCase{.name = "NestingStopsFourMoviesDeep",
                   .source = [] { return InProjector({Chain(7)[0]}); },
                   .expected = [] { return ChainListed(7, 5); }},
        NestedCase{.name = "MovieStoredAsItIsInItsLoaderIsListedOnce",
                   .source = [] { return InProjector({StoredLoader({kInnerPlain})}); },
                   .expected = [] { return QList<Listed>{{kInnerPlain, {}, 4}, {StoredLoader({kInnerPlain}), {}, 1}}; }},
        NestedCase{.name = "PlainLoaderHoldingAPlainMovieKeepsItsList",
                   .source = [] { return InProjector({Loader(Kind::Plain, 1, {kInnerPlain})}); },
                   .expected = [] { return QList<Listed>{{Loader(Kind::Plain, 1, {kInnerPlain}), {}, 1},
                                                        {kInnerPlain, {}, 4}}; }},
        NestedCase{.name = "PlainLoaderHoldingACompressedMovieKeepsItsList",
                   .source = [] { return InProjector({kInnerZlib, Loader(Kind::Plain, 1, {kInnerLzma})}); },
                   .expected = [] { return QList<Listed>{{Loader(Kind::Plain, 1, {kInnerLzma}), {}, 1},
                                                        {kInnerZlib, {}, 2},
                                                        {kInnerLzma, {}, 3}}; }}),
    CaseName());

TEST_F(NestedMovies, OffsetCountsInTheOuterMoviesUncompressedFile)
{
    const QByteArray loader = Loader(Kind::Zlib, 1, {kInnerLzma});
    const QByteArray uncompressed = SwfWriter().frameRate(0, 1).defineBinaryData(1, kInnerLzma).showFrame().end().bytes();
    MovieList list;
    FindMoviesInExe(writeSource(InProjector({loader})), &list);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1].source_offset, uncompressed.indexOf(kInnerLzma));
    ClearMovieList(&list);
}

} // namespace
