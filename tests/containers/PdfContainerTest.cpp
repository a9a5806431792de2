// PDFs through qpdf: every stream decoded through its filters and searched,
// embedded files and RichMedia assets named by their file entry (the /Filespec dictionary),
// encrypted files opened with an empty user password, and hostile files
// refused with a reason.

#include "containers/ContainerFinder.h"
#include "containers/ContainerWalk.h"
#include "containers/PdfContainer.h"

#include "support/PdfWriter.h"
#include "support/SwfWriter.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <gtest/gtest.h>

using namespace torvane;
using namespace torvane::test;

namespace {

QByteArray Movie(uint8_t green = 200)
{
    return ColouredRectangleMovie({0, 4000, 0, 3000}, {0, 0, 0}, {0, green, 0}, 24, false);
}

std::unique_ptr<PdfContainer> Open(const QByteArray &pdf)
{
    auto container = std::make_unique<PdfContainer>(ContainerBytes::InMemory(pdf, 0, pdf.size()));
    if (!container->open())
        return nullptr;
    return container;
}

// The decoded bytes of the member named `name`; empty when none.
QByteArray Member(PdfContainer &pdf, const QString &name)
{
    for (const ContainerMember &member : pdf.members()) {
        if (member.name == name)
            return pdf.unpack(member, 1 << 20).value_or(QByteArray());
    }
    return QByteArray();
}

// A catalog with one page, an embedded file (FlateDecode), a RichMedia
// annotation whose asset's file entry is a direct object, and
// streams through each filter chain.
struct Document {
    QByteArray bytes;
    QByteArray embedded = Movie(10);
    QByteArray asset = Movie(20);
    QByteArray hexFlate = Movie(30);
    QByteArray runLength = Movie(40);
    QByteArray predicted = Movie(50);
    QByteArray ascii85 = "plain text <~ not a filter ~>";
};

Document MakeDocument()
{
    Document d;
    PdfWriter w;
    const int file = w.addStream("/Type /EmbeddedFile /Filter /FlateDecode", ZlibCompress(d.embedded));
    const int entry = w.add("<< /Type /Filespec /F (orbit.swf) /UF (orbit.swf) /EF << /F " + Ref(file) + " >> >>");
    const int asset = w.addStream("/Type /EmbeddedFile", d.asset);
    const int hex = w.addStream("/Filter [/ASCIIHexDecode /FlateDecode]", AsciiHex(ZlibCompress(d.hexFlate)));
    const int runs = w.addStream("/Filter /RunLengthDecode", RunLength(d.runLength));
    const int predicted = w.addStream("/Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 7 >>",
                                      ZlibCompress(PngUpRows(d.predicted, 7)));
    const int text = w.addStream("", d.ascii85);
    const int annotation = w.add("<< /Type /Annot /Subtype /RichMedia /Rect [0 0 100 100] /RichMediaContent << "
                                 "/Assets << /Names [(clip.swf) << /Type /Filespec /F (clip.swf) /EF << /F "
                                 + Ref(asset) + " >> >>] >> >> >>");
    const int page = w.add("<< /Type /Page /Parent 10 0 R /MediaBox [0 0 200 200] /Contents " + Ref(text)
                           + " /Annots [" + Ref(annotation) + "] /Resources << /XObject << /A " + Ref(hex) + " /B "
                           + Ref(runs) + " /C " + Ref(predicted) + " >> >> >>");
    const int pages = w.add("<< /Type /Pages /Kids [" + Ref(page) + "] /Count 1 >>");
    EXPECT_EQ(pages, 10);
    const int root = w.add("<< /Type /Catalog /Pages " + Ref(pages) + " /Names << /EmbeddedFiles << /Names [(orbit.swf) "
                           + Ref(entry) + "] >> >> >>");
    d.bytes = w.end(root);
    return d;
}

TEST(PdfContainer, EveryStreamDecodedAndFilesNamedByTheirFileEntry)
{
    const Document d = MakeDocument();
    auto pdf = Open(d.bytes);
    ASSERT_TRUE(pdf);
    EXPECT_EQ(Member(*pdf, "orbit.swf"), d.embedded);
    EXPECT_EQ(Member(*pdf, "clip.swf"), d.asset);
    EXPECT_EQ(Member(*pdf, "stream 4"), d.hexFlate);
    EXPECT_EQ(Member(*pdf, "stream 5"), d.runLength);
    EXPECT_EQ(Member(*pdf, "stream 6").left(d.predicted.size()), d.predicted);
    EXPECT_EQ(Member(*pdf, "stream 7"), d.ascii85);
    // Each stream once: the named ones are not listed by number too.
    QStringList names;
    for (const ContainerMember &member : pdf->members())
        names.push_back(member.name);
    EXPECT_EQ(names.size(), 6) << names.join(", ").toStdString();
}

class Recorder : public ContainerVisitor {
public:
    void visitMember(const QStringList &inside, const QString &, const QByteArray &bytes,
                     const ContainerSpot &) override
    {
        if (bytes.startsWith("FWS"))
            movies.push_back(inside);
    }
    QList<QStringList> movies;
};

TEST(PdfContainer, FoundAtTheStartAndWalkedToEachMovieOnce)
{
    const Document d = MakeDocument();
    const QList<ContainerSpot> spots = FindContainers(ByteView(QByteArrayView(d.bytes)));
    ASSERT_FALSE(spots.isEmpty());
    EXPECT_EQ(spots.first(), (ContainerSpot{ContainerFormat::Pdf, 0, d.bytes.size()}));
    Recorder recorder;
    const ContainerWalkReport report = WalkContainers(ByteView(QByteArrayView(d.bytes)), QString(), recorder);
    EXPECT_EQ(recorder.movies.size(), 5);
    EXPECT_TRUE(recorder.movies.contains(QStringList{"orbit.swf"}));
    // The asset stored without a filter lies in the file as it is: the
    // search of the file's own bytes need not list it again. The decoded
    // ones do not.
    EXPECT_EQ(report.searchedInPlace.size(), 2);  // the asset and the text
    EXPECT_TRUE(report.searchedInPlace.contains(ByteRange{d.bytes.indexOf(d.asset), d.asset.size()}));
    // "%PDF-" anywhere but the start is no PDF.
    const QByteArray inside = "MZ program bytes " + d.bytes;
    for (const ContainerSpot &spot : FindContainers(ByteView(QByteArrayView(inside))))
        EXPECT_NE(spot.format, ContainerFormat::Pdf);
}

QByteArray Encrypted(const QByteArray &plain, const char *userPassword)
{
    QPDF pdf;
    pdf.processMemoryFile("plain", plain.constData(), static_cast<size_t>(plain.size()));
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.setR6EncryptionParameters(userPassword, "owner secret", true, true, true, true, true, true,
                                     qpdf_r3p_full, true);
    writer.write();
    auto buffer = writer.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char *>(buffer->getBuffer()), static_cast<qsizetype>(buffer->getSize()));
}

TEST(PdfContainer, EncryptedWithAnEmptyUserPasswordOpens)
{
    const Document d = MakeDocument();
    const QByteArray encrypted = Encrypted(d.bytes, "");
    ASSERT_EQ(encrypted.indexOf(d.ascii85), -1);
    auto pdf = Open(encrypted);
    ASSERT_TRUE(pdf);
    EXPECT_EQ(Member(*pdf, "orbit.swf"), d.embedded);

    const QByteArray lockedBytes = Encrypted(d.bytes, "user secret");
    PdfContainer needsPassword(ContainerBytes::InMemory(lockedBytes, 0, lockedBytes.size()));
    EXPECT_FALSE(needsPassword.open());
    EXPECT_TRUE(needsPassword.lastError().contains("password")) << needsPassword.lastError().toStdString();
}

TEST(PdfContainer, HostileFilesEndWithAReasonOrWhatCanBeRead)
{
    const Document d = MakeDocument();
    // A cut file: qpdf rebuilds what it can, or says why not.
    for (const qsizetype keep : {qsizetype(9), qsizetype(200), d.bytes.size() / 2, d.bytes.size() - 30}) {
        PdfContainer cut(ContainerBytes::InMemory(d.bytes, 0, keep));
        if (cut.open()) {
            for (const ContainerMember &member : cut.members())
                cut.unpack(member, 1 << 20);
        } else {
            EXPECT_FALSE(cut.lastError().isEmpty());
        }
    }
    // A stream's length that lies, and a Flate bomb past the member cap.
    PdfWriter w;
    const int liar = w.add("<< /Length 999999 >>\nstream\nshort\nendstream");
    const int bomb = w.addStream("/Filter /FlateDecode", ZlibCompress(QByteArray(4 << 20, 'A')));
    const int root = w.add("<< /Type /Catalog /Lies " + Ref(liar) + " /Bomb " + Ref(bomb) + " >>");
    auto pdf = Open(w.end(root));
    ASSERT_TRUE(pdf);
    for (const ContainerMember &member : pdf->members()) {
        const auto bytes = pdf->unpack(member, 1 << 20);
        if (member.name == QStringLiteral("stream %1").arg(bomb)) {
            EXPECT_FALSE(bytes);
            EXPECT_TRUE(pdf->lastError().contains("limit")) << pdf->lastError().toStdString();
        }
    }
    // Arrays nested past any depth: qpdf gives up on that object, not on
    // the file, and the stream beside it is still read.
    PdfWriter deep;
    const int nested = deep.add(QByteArray(100000, '[') + QByteArray(100000, ']'));
    const int movie = deep.addStream("", d.embedded);
    const int deepRoot = deep.add("<< /Type /Catalog /Deep " + Ref(nested) + " /Movie " + Ref(movie) + " >>");
    const QByteArray deepBytes = deep.end(deepRoot);
    PdfContainer nestedPdf(ContainerBytes::InMemory(deepBytes, 0, deepBytes.size()));
    ASSERT_TRUE(nestedPdf.open()) << nestedPdf.lastError().toStdString();
    EXPECT_EQ(Member(nestedPdf, QStringLiteral("stream %1").arg(movie)), d.embedded);
}

} // namespace
