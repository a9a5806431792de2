#pragma once
// Writes mails, saved web pages (MHTML) and mailboxes part by part, the
// hostile kinds too: any encoding of any bytes, multiparts nested to any
// depth, lines cut anywhere.

#include <QByteArray>
#include <QList>

namespace torvane::test {

struct MimeEntity {
    QByteArray type = "application/octet-stream";  // "multipart/..." for one with parts
    QByteArray encoding = "base64";                // "base64", "quoted-printable", "8bit"
    QByteArray body = {};                           // as it is, before encoding
    QByteArray filename = {};                       // Content-Disposition: attachment; filename=
    QByteArray location = {};                       // Content-Location
    QByteArray headers = {};                        // more header lines, each ending in CRLF
    QList<MimeEntity> parts = {};                   // of a multipart
};

// `entity` with its headers and encoded body (a multipart's parts after
// boundaries of their own).
QByteArray WriteMimeEntity(const MimeEntity &entity);

// A whole mail: From, Subject, Date, MIME-Version and `extraHeaders`, then
// `root`.
QByteArray WriteMail(const MimeEntity &root, const QByteArray &extraHeaders = {});

// A mailbox of `mails`, each after its "From " envelope line; a body line
// starting "From " is written ">From ", as mailers do.
QByteArray WriteMailbox(const QList<QByteArray> &mails);

// The bytes in base64 and in quoted-printable, lines of 76 characters.
QByteArray Base64Lines(const QByteArray &bytes);
QByteArray QuotedPrintable(const QByteArray &bytes);

} // namespace torvane::test
