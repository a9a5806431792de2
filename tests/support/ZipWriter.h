#pragma once
// Writes stored (uncompressed) ZIP archives member by member, including the
// hostile kinds no archiver makes: any name bytes, members that share one
// local header (an overlapping bomb), and very many members.

#include <QByteArray>
#include <QList>

namespace torvane::test {

struct ZipWriterMember {
    QByteArray name;
    QByteArray data;
};

// A stored ZIP of `members`, each with its local header, central directory
// and end record.
QByteArray WriteStoredZip(const QList<ZipWriterMember> &members);

// A ZIP of `count` central entries that all point at one local header of
// `data`: every member unpacks to the same bytes.
QByteArray WriteOverlappingZip(const QByteArray &data, int count);

// `levels` ZIPs inside each other, the innermost holding `data` as `name`.
QByteArray WriteNestedZip(const QByteArray &name, const QByteArray &data, int levels);

} // namespace torvane::test
