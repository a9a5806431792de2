#pragma once
// The string pool of an AVM2 ABC file (the code a DoABC tag carries).

#include "common/ByteView.h"
#include "movies/CodeStrings.h"

namespace torvane {

// Reads the constant pool of `abc` up to and including its strings; stops
// at the first value that does not lie inside the bytes.
void ReadAbcStrings(ByteView abc, CodeStrings &strings);

} // namespace torvane
