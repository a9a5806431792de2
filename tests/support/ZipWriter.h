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

// A ZIP of `count` members, each at a local header of its own, whose
// deflated data all run on into one shared stream of `unit` repeated
// `repeat` times: every header after a member's own is quoted in a stored
// deflate block, so member i unpacks to those headers and then the whole
// repeated unit. The overlap no reader sees by comparing header offsets.
QByteArray WriteQuotedOverlapZip(const QByteArray &unit, int repeat, int count);

// `levels` ZIPs inside each other, the innermost holding `data` as `name`.
QByteArray WriteNestedZip(const QByteArray &name, const QByteArray &data, int levels);

} // namespace torvane::test
