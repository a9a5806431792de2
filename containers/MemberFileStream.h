#pragma once
// A member's bytes read back in pieces from the file a back end wrote them
// to (7-Zip's output, innoextract's files).

#include "containers/Container.h"

namespace torvane {

// Hands `sink` the bytes at `file`, one piece at a time. False, with the
// reason in `error`, when the file cannot be read there or ends early;
// true when the sink wanted no more.
bool StreamMemberFile(const MemberFile &file, MemberByteSink &sink, QString &error);

} // namespace torvane
