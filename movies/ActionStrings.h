#pragma once
// The string constants of AVM1 code: ActionConstantPool entries, strings
// pushed by ActionPush, and the URL and target of ActionGetURL (the
// targets of ActionGetURL2 are pushed strings).

#include "common/ByteView.h"
#include "movies/CodeStrings.h"

#include <optional>

namespace torvane {

// Reads the action records of `actions` (a DoAction body, a button's or a
// clip event's actions) up to ActionEnd or the end of the bytes. Function
// bodies follow their definition inline, so one pass reads them too.
void ReadActionStrings(ByteView actions, CodeStrings &strings);

// The zero-terminated string at `offset`, without its terminator; nothing
// when no terminator lies inside `bytes`.
std::optional<QByteArrayView> ReadCString(ByteView bytes, int64_t offset);

} // namespace torvane
