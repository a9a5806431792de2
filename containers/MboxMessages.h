#pragma once
// Where the mails of a mailbox lie: each begins on a line starting "From "
// (the envelope line, which is not part of the mail) and runs to the next
// such line or the end. Lines of a body that start so are written ">From "
// by the mailers, so every one that is left starts a mail.

#include "containers/ArchivePart.h"

#include <QList>

#include <cstdint>

namespace torvane {

struct MboxMessage {
    int64_t offset = 0;  // the first byte after the envelope line
    int64_t length = 0;
};

struct MboxMessages {
    QList<MboxMessage> messages;
    bool cut = false;  // more than `maxMessages` mails
    IoResult result;   // a read that failed ends the list there
};

// The mails of `part`, at most `maxMessages`; none when it does not start
// with an envelope line.
MboxMessages FindMboxMessages(const ArchivePart &part, int maxMessages);

} // namespace torvane
