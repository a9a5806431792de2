#pragma once
// Hand-written PDFs: objects numbered in the order they are added, streams
// with the dictionary given, the cross-reference table and trailer
// computed at the end.

#include <QByteArray>
#include <QList>

namespace torvane::test {

class PdfWriter {
public:
    // Adds `body` ("<< /Type /Catalog ... >>") as the next object; its number.
    int add(const QByteArray &body);
    // Adds a stream with the entries `dictionary` ("/Filter /FlateDecode")
    // and its /Length; its number.
    int addStream(const QByteArray &dictionary, const QByteArray &data);
    // The file, with `root` as the catalog.
    QByteArray end(int root) const;

private:
    QList<QByteArray> m_objects;
};

// "N 0 R".
QByteArray Ref(int object);
// `bytes` in the /ASCIIHexDecode filter's letters, ended by '>'.
QByteArray AsciiHex(const QByteArray &bytes);
// `bytes` in /RunLengthDecode runs: literal runs of up to 128 bytes.
QByteArray RunLength(const QByteArray &bytes);
// `bytes` as rows of `columns` bytes, each led by PNG's "Up" filter type,
// as /DecodeParms << /Predictor 12 /Columns N >> undoes them.
QByteArray PngUpRows(const QByteArray &bytes, int columns);

} // namespace torvane::test
