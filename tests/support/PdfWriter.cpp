/*
 * Assembles a PDF from object bodies kept in a list, where an object's number is its position plus
 * one. add and addStream return that number, so later bodies can name it through Ref. end writes
 * the bodies, noting where each starts, and leaves the list as it was. The encoding functions only
 * change bytes; the caller names the matching filter in the stream's dictionary.
 */
#include "PdfWriter.h"

namespace torvane::test {

int PdfWriter::add(const QByteArray &body)
{
    m_objects.push_back(body);
    return static_cast<int>(m_objects.size());
}

int PdfWriter::addStream(const QByteArray &dictionary, const QByteArray &data)
{
    // /Length counts the data alone, without the newline before "endstream".
    return add("<< " + dictionary + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data
               + "\nendstream");
}

QByteArray PdfWriter::end(int root) const
{
    // The four bytes above 127 tell transfer programs that the file is binary.
    QByteArray file("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < m_objects.size(); ++i) {
        offsets.push_back(file.size());
        file += QByteArray::number(i + 1) + " 0 obj\n" + m_objects[i] + "\nendobj\n";
    }
    const qsizetype xref = file.size();
    // Object 0 heads the list of free entries, hence one entry more than there are objects.
    file += "xref\n0 " + QByteArray::number(m_objects.size() + 1) + "\n0000000000 65535 f \n";
    // Entries must be exactly 20 bytes, so that a reader can jump to one by number. The first
    // object, after 15 bytes of header, gets 0000000015.
    for (const qsizetype offset : offsets)
        file += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    file += "trailer\n<< /Size " + QByteArray::number(m_objects.size() + 1) + " /Root " + Ref(root)
            + " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return file;
}

QByteArray Ref(int object)
{
    return QByteArray::number(object) + " 0 R";
}

QByteArray AsciiHex(const QByteArray &bytes)
{
    return bytes.toHex() + '>';
}

QByteArray RunLength(const QByteArray &bytes)
{
    QByteArray out;
    for (qsizetype at = 0; at < bytes.size(); at += 128) {
        const QByteArray run = bytes.mid(at, 128);
        // The length byte is one less than the run: 130 bytes give 127 with 128 bytes, then 1 with
        // 2.
        out.append(static_cast<char>(run.size() - 1));
        out.append(run);
    }
    out.append(static_cast<char>(128));  // end of data
    return out;
}

QByteArray PngUpRows(const QByteArray &bytes, int columns)
{
    QByteArray padded = bytes;
    // `columns` must be above 0. The zeros added here come back when the rows are decoded.
    while (padded.size() % columns != 0)
        padded.append('\0');
    QByteArray out;
    QByteArray previous(columns, '\0');
    for (qsizetype at = 0; at < padded.size(); at += columns) {
        const QByteArray row = padded.mid(at, columns);
        out.append('\x02');
        // Differences wrap modulo 256: 5 below 250 is written as 11. The first row is compared
        // with zeros and so stays as it is.
        for (int i = 0; i < columns; ++i)
            out.append(static_cast<char>(static_cast<uint8_t>(row[i]) - static_cast<uint8_t>(previous[i])));
        previous = row;
    }
    return out;
}

} // namespace torvane::test
