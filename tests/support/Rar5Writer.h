#pragma once
// Writes RAR 5 archives whose members are stored (method 0): the archive
// behind a RAR 5 self-extractor's stub, with members of our choosing.

#include <QByteArray>
#include <QList>

namespace torvane::test {

struct Rar5WriterMember {
    QByteArray name;   // UTF-8, "/" between folders
    QByteArray data;
    // Carries an encryption record; the data, left plain, are padded to
    // whole AES blocks as encrypted data are.
    bool encrypted = false;
};

// Signature, main header, one file header and data area per member, end
// of archive; every header with its CRC32.
QByteArray WriteStoredRar5(const QList<Rar5WriterMember> &members);

} // namespace torvane::test
