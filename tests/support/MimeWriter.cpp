/*
 * Turns a tree of MIME entities into the text of a mail, and mails into a mailbox. WriteMail puts
 * fixed headers before WriteMimeEntity, which calls itself for the parts of a multipart and sends
 * a leaf's body through Encoded. The boundary counter is shared by every call in the process, so
 * nested multiparts differ, and the exact bytes depend on how many were written before.
 */
#include "support/MimeWriter.h"

namespace torvane::test {

namespace {

constexpr int kLineLength = 76;

int g_boundaries = 0;

QByteArray Encoded(const QByteArray &body, const QByteArray &encoding)
{
    if (encoding == "base64")
        return Base64Lines(body);
    if (encoding == "quoted-printable")
        return QuotedPrintable(body);
    // Any other encoding name leaves the bytes unchanged. An empty body becomes a lone CRLF.
    return body.endsWith('\n') ? body : body + "\r\n";
}

} // namespace

QByteArray Base64Lines(const QByteArray &bytes)
{
    const QByteArray text = bytes.toBase64();
    QByteArray lines;
    // 58 bytes give 80 characters, so a line of 76 and one of 4. Empty input gives no line at all.
    for (qsizetype at = 0; at < text.size(); at += kLineLength)
        lines += text.mid(at, kLineLength) + "\r\n";
    return lines;
}

QByteArray QuotedPrintable(const QByteArray &bytes)
{
    QByteArray out;
    int column = 0;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        QByteArray piece;
        // Line breaks are escaped too ('\n' becomes =0A), so they survive as data and are not
        // taken for line ends.
        if ((byte >= 33 && byte <= 126 && byte != '=') || byte == ' ')
            piece = QByteArray(1, c);
        else
            piece = "=" + QByteArray::number(byte, 16).rightJustified(2, '0').toUpper();
        // One column is kept for the soft break's '='. The piece is measured whole, so an escape
        // is never split: "=0A" at column 73 would reach 76, and moves to the next line.
        if (column + piece.size() > kLineLength - 1) {
            out += "=\r\n";
            column = 0;
        }
        out += piece;
        column += int(piece.size());
    }
    // A space at a line's end would be taken away in transit.
    return out + "=\r\n";
}

QByteArray WriteMimeEntity(const MimeEntity &entity)
{
    QByteArray out;
    if (!entity.parts.isEmpty()) {
        // "=_" cannot occur in base64 or quoted-printable text, so such bodies never contain a
        // boundary.
        const QByteArray boundary = "=_boundary_" + QByteArray::number(++g_boundaries);
        out += "Content-Type: " + entity.type + "; boundary=\"" + boundary + "\"\r\n";
        if (!entity.location.isEmpty())
            out += "Content-Location: " + entity.location + "\r\n";
        out += entity.headers + "\r\nThis is a multi-part message in MIME format.\r\n";
        for (const MimeEntity &part : entity.parts)
            out += "\r\n--" + boundary + "\r\n" + WriteMimeEntity(part);
        return out + "\r\n--" + boundary + "--\r\n";
    }
    out += "Content-Type: " + entity.type + "\r\n";
    if (!entity.filename.isEmpty())
        out += "Content-Disposition: attachment; filename=\"" + entity.filename + "\"\r\n";
    if (!entity.location.isEmpty())
        out += "Content-Location: " + entity.location + "\r\n";
    // The last CRLF makes the blank line that ends the headers, which holds only if `headers` is
    // empty or ends in CRLF.
    out += "Content-Transfer-Encoding: " + entity.encoding + "\r\n" + entity.headers + "\r\n";
    return out + Encoded(entity.body, entity.encoding);
}

QByteArray WriteMail(const MimeEntity &root, const QByteArray &extraHeaders)
{
    return "From: Sender <sender@example.com>\r\n"
           "Subject: A game for you\r\n"
           "Date: Mon, 3 Mar 2003 10:00:00 +0000\r\n"
           "MIME-Version: 1.0\r\n"
           + extraHeaders + WriteMimeEntity(root);
}

QByteArray WriteMailbox(const QList<QByteArray> &mails)
{
    QByteArray box;
    for (const QByteArray &mail : mails) {
        QByteArray quoted = mail;
        // A line start is known by the newline before it, so the mail's first line is not looked
        // at.
        quoted.replace("\nFrom ", "\n>From ");
        box += "From sender@example.com Mon Mar  3 10:00:00 2003\n" + quoted;
        // A blank line must stand before the next envelope line, whether or not the mail ended its
        // own last line.
        if (!box.endsWith('\n'))
            box += '\n';
        box += '\n';
    }
    return box;
}

} // namespace torvane::test
