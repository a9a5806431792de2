// A text file's references read in pieces are the ones the whole text
// gives, wherever the pieces cut it: inside a quoted name, a word, a line
// end or a run of lines, and past the longest line read whole.

#include "discovery/TextReferences.h"
#include "movies/FileReference.h"

#include <gtest/gtest.h>

namespace {

using namespace torvane;

QByteArray Text()
{
    QByteArray text = "<config>\n  <level src=\"levels/one level.swf\"/>\n";
    for (int i = 0; i < 300; ++i)
        text += "  <pic name='pics/p" + QByteArray::number(i % 40) + ".png'/> music/m" + QByteArray::number(i) + ".mp3\n";
    return text + "  data\\last.xml\n</config>";  // no line end at the end
}

QStringList InPieces(const QByteArray &text, qsizetype piece)
{
    TextReferences references;
    for (qsizetype at = 0; at < text.size(); at += piece) {
        const QByteArrayView part = QByteArrayView(text).sliced(at, std::min(piece, text.size() - at));
        references.feed(ByteView(reinterpret_cast<const uint8_t *>(part.data()), part.size()));
    }
    return references.finish();
}

TEST(TextReferencesInPieces, PiecesOfAnySizeGiveTheWholeTextsReferencesInOrder)
{
    const QByteArray text = Text();
    const QStringList whole = ReferencesInText(text);
    ASSERT_GT(whole.size(), 300);
    for (const qsizetype piece : {qsizetype{1}, qsizetype{7}, qsizetype{64}, qsizetype{4096}, text.size()})
        EXPECT_EQ(InPieces(text, piece), whole) << "pieces of " << piece;
}

TEST(TextReferencesInPieces, ALineLongerThanTheMostHeldIsReadInPartsAndTheLinesAfterWhole)
{
    // A reference on the line after a very long one, and one in that line
    // before the cut.
    QByteArray text = "first/a.swf ";
    text += QByteArray(static_cast<qsizetype>(kMaxTextLine) + 100, ' ');
    text += "\n\"after/the long line.xml\"\n";
    EXPECT_EQ(InPieces(text, 1 << 16), (QStringList{"first/a.swf", "after/the long line.xml"}));
}

} // namespace
