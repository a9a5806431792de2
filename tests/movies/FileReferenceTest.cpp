// Which strings of a movie's code, and of the text files it loads, name
// the files it needs.

#include "movies/FileReference.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

using namespace torvane;
using namespace torvane::test;

namespace {

// One string and how it must be read. For a remote reference the path stays empty, and for a
// string that is no reference the remaining fields are not looked at.
struct ReferenceCase {
    const char *name;
    QString text;
    bool reference;
    QString path;  // for a local one
    bool remote = false;
};

class Reference : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(Reference, IsReadAsTheFileThePlayerAsksFor)
{
    const ReferenceCase &c = GetParam();
    const std::optional<FileReference> read = ReadFileReference(c.text);
    // Must end the test on a mismatch, because the lines below look into the optional. A string
    // rightly rejected has nothing more to compare and returns early.
    ASSERT_EQ(read.has_value(), c.reference);
    if (!read)
        return;
    // The reference keeps the string as the movie wrote it, apart from surrounding white space,
    // next to the cleaned path. For "./a/../pics/b.jpg" the written form is unchanged while the
    // path is "pics/b.jpg".
    EXPECT_EQ(read->written, c.text.trimmed());
    EXPECT_EQ(read->remote, c.remote);
    EXPECT_EQ(read->path, c.path);
}

// The extension is matched without regard to case, but the path keeps its spelling:
// "sounds\Theme.MP3" becomes "sounds/Theme.MP3". A step up is resolved when a folder precedes it
// and kept when it leads out of the movie's folder. A known extension is not enough by itself:
// "asfunction:load,a.swf", the absolute path and the drive letter all end in one and are still
// rejected.
INSTANTIATE_TEST_SUITE_P(
    Strings, Reference,
    ::testing::Values(ReferenceCase{"a movie beside it", u"level2.swf"_qs, true, u"level2.swf"_qs},
                      ReferenceCase{"a path in a folder", u"data/config.xml"_qs, true, u"data/config.xml"_qs},
                      ReferenceCase{"backslashes of Windows authors", u"sounds\\Theme.MP3"_qs, true, u"sounds/Theme.MP3"_qs},
                      ReferenceCase{"query and fragment dropped", u"scores.txt?nocache=12#top"_qs, true, u"scores.txt"_qs},
                      ReferenceCase{"dot steps read away", u"./a/../pics/b.jpg"_qs, true, u"pics/b.jpg"_qs},
                      ReferenceCase{"a parent folder kept", u"../shared/lib.swf"_qs, true, u"../shared/lib.swf"_qs},
                      ReferenceCase{"percent escapes decoded", u"my%20level.swf"_qs, true, u"my level.swf"_qs},
                      ReferenceCase{"an http URL is remote", u"http://example.com/game/level.swf?x=1"_qs, true, QString(), true},
                      ReferenceCase{"an https URL is remote", u"HTTPS://cdn.example.com/a.mp3"_qs, true, QString(), true},
                      ReferenceCase{"a web page without a file name", u"http://example.com/"_qs, false, QString()},
                      ReferenceCase{"a word of code", u"gotoAndPlay"_qs, false, QString()},
                      ReferenceCase{"an extension alone", u".swf"_qs, false, QString()},
                      ReferenceCase{"an unknown extension", u"player.exe"_qs, false, QString()},
                      ReferenceCase{"a script URL", u"javascript:open('a.html')"_qs, false, QString()},
                      ReferenceCase{"an asfunction call", u"asfunction:load,a.swf"_qs, false, QString()},
                      ReferenceCase{"an absolute path", u"/usr/share/a.xml"_qs, false, QString()},
                      ReferenceCase{"a drive letter", u"C:\\Games\\a.swf"_qs, false, QString()},
                      ReferenceCase{"a line break inside", u"a\nb.swf"_qs, false, QString()},
                      ReferenceCase{"blank", u"   "_qs, false, QString()}),
    CaseName());

// Inside quotes "My Level.swf" stays whole; outside them white space, tags and brackets separate
// the words, so url(style/bg.gif); yields the name between the brackets. A quote that is never
// closed must not swallow the rest, and its word is still found. Quoted values such as "1.0" and
// 'x', and plain words such as ratio=4.5, are looked at but name no file.
TEST(TextReferences, QuotedNamesKeepTheirSpacesAndWordsAreReadBetweenMarkup)
{
    const QByteArray xml =
        "<?xml version=\"1.0\"?>\n<levels base='x'>\n  <level file=\"My Level.swf\" music='tune.mp3'/>\n"
        "  <pic>pics/one.png</pic> url(style/bg.gif); see http://example.com/remote.swf\n"
        "  \"unterminated.swf\n  plain words and ratio=4.5\n</levels>\n";
    // Compared as a list, so the names must also come in the order of the text, with local and
    // remote ones mixed.
    EXPECT_EQ(ReferencesInText(xml),
              (QStringList{u"My Level.swf"_qs, u"tune.mp3"_qs, u"pics/one.png"_qs, u"style/bg.gif"_qs,
                           u"http://example.com/remote.swf"_qs, u"unterminated.swf"_qs}));
}

// The bytes C3 A9 are valid UTF-8 for one letter and are read as such. A lone E9 before a dot is
// not valid UTF-8, so the string is read in a single-byte code page, where E9 is the same letter.
TEST(TextReferences, StringsOfOlderMoviesAreReadAsTheirCodePage)
{
    EXPECT_EQ(CodeStringText("caf\xc3\xa9.swf"), u"café.swf"_qs);
    EXPECT_EQ(CodeStringText("caf\xe9.swf"), u"café.swf"_qs);
}

TEST(TextReferences, TextFilesAreTheOnesReadForFurtherNames)
{
    for (const char *name : {"a.xml", "B.TXT", "c.json", "d.css", "e.html", "f.htm"})
        EXPECT_TRUE(IsTextFileName(QString::fromLatin1(name))) << name;
    // A bare "xml" has no dot and is a name, not an extension. For "c.xml.gz" the last extension
    // decides, so a compressed text file does not count.
    for (const char *name : {"a.swf", "b.mp3", "xml", "c.xml.gz"})
        EXPECT_FALSE(IsTextFileName(QString::fromLatin1(name))) << name;
}

} // namespace
