// Reading Languages.xml-like documents: which nodes count, what attribute
// names and values come back, and documents that must give no root.
#include "i18n/XmlWrappers.h"

#include "support/CaseName.h"
#include "support/FileBytes.h"
#include "support/Utf16Text.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace torvane;

namespace {

// One node as the loader sees it: its attributes as "name=value" in a
// stable order (the reader does not promise document order).
QStringList AttributesOf(const CXmlNodeWrapper &node)
{
    QStringList out;
    // Name and value are fetched with the same index, which is what ties them together.
    for (int j = 0; j < node.NumAttributes(); ++j)
        out << node.GetAttribName(j) + u'=' + node.GetAttribVal(j);
    // Sorting is case sensitive, so capitals come before small letters. Expected lists must be
    // written in that order, for example "ELNAME=x" before "elName=y".
    out.sort();
    return out;
}

// One document and what must be read from it. The attributes are compared for the first child
// alone, and that child may be a text or comment, in which case the list is empty.
struct DocumentCase {
    const char *name;
    QByteArray xml;
    int children;                // -1: no root at all
    QStringList firstAttributes; // of child 0
};

void PrintTo(const DocumentCase &c, std::ostream *os) { *os << c.name; }

class XmlDocument : public testing::TestWithParam<DocumentCase> {};

TEST_P(XmlDocument, GivesTheChildrenAndAttributesTheLoaderReads)
{
    const DocumentCase &c = GetParam();
    CXmlDocumentWrapper document;
    const bool loaded = document.LoadXml(c.xml);
    // Asked for after a failed load as well, because a refused document must answer with an
    // invalid root and not with the part parsed so far.
    const CXmlNodeWrapper root = document.GetRootElement();
    if (c.children < 0) {
        EXPECT_FALSE(loaded);
        EXPECT_FALSE(root.IsValid());
        EXPECT_EQ(root.NumNodes(), 0);
        return;
    }
    // Both checks end the test on failure, so the child and its attributes are compared for a
    // document that really has a root.
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(root.IsValid());
    EXPECT_EQ(root.NumNodes(), c.children);
    EXPECT_EQ(AttributesOf(root.GetNode(0)), c.firstAttributes);
}

// Each entity holds ten references to the one before it, starting from the three letters of a0.
// Fully expanded, a9 would be 10 to the power of 9 copies, about 3 GB, from a document of well
// under a kilobyte of text.
const QByteArray kBillionLaughs = [] {
    QByteArray xml = "<?xml version='1.0'?><!DOCTYPE l [<!ENTITY a0 'lol'>";
    for (int i = 1; i <= 9; ++i) {
        xml += "<!ENTITY a" + QByteArray::number(i) + " '";
        xml += QByteArray("&a" + QByteArray::number(i - 1) + ";").repeated(10) + "'>";
    }
    // The last entity is used in an attribute value and in element content, since a reader may
    // expand the two in different places.
    return xml + "]><l><x elname='&a9;'/>&a9;</l>";
}();

// The second case counts five nodes: element, comment, instruction, text and CDATA. Its CDATA
// section holds a single space and still counts, while white space typed between elements does
// not. Children are direct ones, so a root whose only element contains two more has one. Namespace
// declarations are listed among the attributes. Declaring an entity is enough for a refusal, even
// if it would expand to one letter, as the case with 'x' shows.
INSTANTIATE_TEST_SUITE_P(Cases, XmlDocument, testing::Values(
    DocumentCase{.name = "white space between elements forms no node",
                 .xml = "<l>\n  <a elname='A'/>\n\t<b/>  \r\n</l>", .children = 2, .firstAttributes = {"elname=A"}},
    DocumentCase{.name = "comments, processing instructions, text and CDATA all count",
                 .xml = "<l><a/><!-- c --><?pi x?>text<![CDATA[ ]]></l>", .children = 5, .firstAttributes = {}},
    DocumentCase{.name = "text that is not only white space counts",
                 .xml = "<l>\n  hello\n  <a/></l>", .children = 2, .firstAttributes = {}},
    DocumentCase{.name = "entity and character references are resolved",
                 .xml = "<l><a elname='A&amp;B &#x41;&#66; &lt;&gt;&quot;&apos;'/></l>", .children = 1,
                 .firstAttributes = {"elname=A&B AB <>\"'"}},
    DocumentCase{.name = "attribute names are given exactly as written",
                 .xml = "<l><a ELNAME='x' elName='y' f:elname='z' xmlns:f='urn:f'/></l>", .children = 1,
                 .firstAttributes = {"ELNAME=x", "elName=y", "f:elname=z", "xmlns:f=urn:f"}},
    DocumentCase{.name = "line breaks in an attribute value read as spaces",
                 .xml = "<l><a langrange='0407|\n0807'/></l>", .children = 1, .firstAttributes = {"langrange=0407| 0807"}},
    DocumentCase{.name = "nested elements are one child of the root",
                 .xml = "<l><a elname='A'><b/><c/></a></l>", .children = 1, .firstAttributes = {"elname=A"}},
    DocumentCase{.name = "a UTF-16 document with its mark is read",
                 .xml = test::Utf16LeBytes("<?xml version='1.0' encoding='UTF-16'?><l><a elname='\u00c4'/></l>"),
                 .children = 1, .firstAttributes = {"elname=\u00c4"}},
    DocumentCase{.name = "not well-formed: no root, also for the part before the fault",
                 .xml = "<l><a elname='A'/><b></l>", .children = -1, .firstAttributes = {}},
    DocumentCase{.name = "an empty document has no root", .xml = "", .children = -1, .firstAttributes = {}},
    DocumentCase{.name = "a declaration alone has no root", .xml = "<?xml version='1.0'?>", .children = -1,
                 .firstAttributes = {}},
    DocumentCase{.name = "an undeclared entity fails the load", .xml = "<l><a elname='&nope;'/></l>",
                 .children = -1, .firstAttributes = {}},
    DocumentCase{.name = "a document that declares entities is refused",
                 .xml = "<!DOCTYPE l [<!ENTITY e 'x'>]><l><a elname='&e;'/></l>", .children = -1, .firstAttributes = {}},
    DocumentCase{.name = "an external entity is never read",
                 .xml = "<!DOCTYPE l [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><l><a/>&e;</l>", .children = -1, .firstAttributes = {}},
    DocumentCase{.name = "a self-expanding document is refused", .xml = kBillionLaughs, .children = -1,
                 .firstAttributes = {}}),
    torvane::test::CaseName());

// A wrapper without a node reports counts of zero, so a loop over its nodes or attributes simply
// does not run. Asking for index 0 regardless gives another empty wrapper or an empty string, and
// chained calls need no check in between.
TEST(XmlNode, EmptyWrapperAnswersZeroAndEmpty)
{
    const CXmlNodeWrapper empty;
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(empty.NumNodes(), 0);
    EXPECT_FALSE(empty.GetNode(0).IsValid());
    EXPECT_EQ(empty.NumAttributes(), 0);
    // QString compares null and empty strings as equal, so this does not pin down which of the two
    // is returned.
    EXPECT_EQ(empty.GetAttribName(0), QString());
    EXPECT_EQ(empty.GetAttribVal(0), QString());
}

// The root has two children, so 2 is the first index past the end and -1 lies just before the
// start. Both sides are tried for nodes and for attributes.
TEST(XmlNode, IndexesOutsideTheNodeGiveEmptyResults)
{
    CXmlDocumentWrapper document;
    ASSERT_TRUE(document.LoadXml("<l><a x='1'/><!-- c --></l>"));
    const CXmlNodeWrapper root = document.GetRootElement();
    EXPECT_FALSE(root.GetNode(2).IsValid());
    EXPECT_FALSE(root.GetNode(-1).IsValid());
    const CXmlNodeWrapper element = root.GetNode(0);
    EXPECT_EQ(element.GetAttribName(1), QString());
    EXPECT_EQ(element.GetAttribVal(-1), QString());
    // A comment is a real node and its wrapper is valid, yet it has no attributes, so index 0 is
    // already out of range.
    const CXmlNodeWrapper comment = root.GetNode(1);
    ASSERT_TRUE(comment.IsValid());
    EXPECT_EQ(comment.NumAttributes(), 0);
    EXPECT_EQ(comment.GetAttribName(0), QString());
}

// The document and the temporary root wrapper are both gone when the value is read. The child
// wrapper must therefore keep alive whatever its answers are taken from.
TEST(XmlNode, ChildOutlivesItsDocument)
{
    CXmlNodeWrapper child;
    {
        CXmlDocumentWrapper document;
        ASSERT_TRUE(document.LoadXml("<l><a elname='kept'/></l>"));
        child = document.GetRootElement().GetNode(0);
    }
    EXPECT_EQ(child.GetAttribVal(0), QStringLiteral("kept"));
}

class XmlFile : public testing::Test {
protected:
    // Returns the path even if writing failed, having recorded the failure. EXPECT is used because
    // the ASSERT macros can leave only functions that return void.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(test::WriteFile(path, bytes));
        return path;
    }
    // Removes the folder and the files in it when the fixture is destroyed at the end of each
    // test.
    QTemporaryDir m_dir;
};

TEST_F(XmlFile, LoadsFromAPath)
{
    CXmlDocumentWrapper document;
    EXPECT_TRUE(document.Load(write("l.xml", "<l><a/><b/></l>")));
    EXPECT_EQ(document.GetRootElement().NumNodes(), 2);
}

TEST_F(XmlFile, MissingFileOrFolderGivesNoRoot)
{
    CXmlDocumentWrapper document;
    EXPECT_FALSE(document.Load(m_dir.filePath("absent.xml")));
    EXPECT_FALSE(document.GetRootElement().IsValid());
    // The folder exists, but it cannot be read as a file, so it must fail in the same way as a
    // missing one.
    EXPECT_FALSE(document.Load(m_dir.path()));
    EXPECT_FALSE(document.GetRootElement().IsValid());
}

// The first load has to succeed, or an invalid root at the end would prove nothing. The second
// file never closes its inner element. After that failure the earlier root must be gone, so a
// caller cannot mistake old content for the new file's.
TEST_F(XmlFile, FailedLoadDropsTheDocumentLoadedBefore)
{
    CXmlDocumentWrapper document;
    ASSERT_TRUE(document.Load(write("good.xml", "<l><a/></l>")));
    EXPECT_FALSE(document.Load(write("bad.xml", "<l><a></l>")));
    EXPECT_FALSE(document.GetRootElement().IsValid());
}

TEST_F(XmlFile, ExternalDtdIsNotRead)
{
    // Were the DTD read, its default would add an attribute to <a>.
    const QString dtd = write("l.dtd", "<!ATTLIST a elname CDATA 'FromDtd'>");
    // The document points to a file that really exists, so an attribute count of zero means it was
    // not consulted, not that it could not be found. It also shows that a DOCTYPE which declares
    // no entities itself does not make the load fail.
    const QByteArray xml = "<!DOCTYPE l SYSTEM 'file://" + dtd.toUtf8() + "'><l><a/></l>";
    CXmlDocumentWrapper document;
    ASSERT_TRUE(document.Load(write("l.xml", xml)));
    EXPECT_EQ(document.GetRootElement().GetNode(0).NumAttributes(), 0);
}

TEST_F(XmlFile, QuadraticBlowUpIsRefused)
{
    // One entity just under the reader's own cap, referenced so often that
    // expanding it would take gigabytes.
    QByteArray xml = "<!DOCTYPE l [<!ENTITY big '" + QByteArray(4000, 'x') + "'>]><l>";
    // The file is about 2 MB, but 400000 references of 4000 letters each make 1.6 billion
    // characters. The entities are not nested, so a limit on nesting depth alone would not stop
    // this one, unlike kBillionLaughs.
    xml += QByteArray("&big;").repeated(400000) + "</l>";
    CXmlDocumentWrapper document;
    EXPECT_FALSE(document.Load(write("blowup.xml", xml)));
    EXPECT_FALSE(document.GetRootElement().IsValid());
}

} // namespace
