#pragma once
// Whether a run of bytes is a mail, a saved web page, a mailbox, an RTF
// document or a PowerPoint document stream, told by how it starts (and the
// stream by its chain of record headers): these have no signature anywhere
// else, and a search through the bytes would cost a large program its speed.

#include "common/ByteView.h"
#include "containers/ContainerSpot.h"

#include <cstdint>

namespace torvane {

// The bytes at the start the checks read, at most.
inline constexpr int64_t kMailCheckBytes = 4096;

// Adds a spot over the whole of `bytes` (a ByteView or WindowedReads) when
// its first kMailCheckBytes open one of them: "{\rtf"; a "From " envelope
// line followed by a header; a block of header lines that names the mail
// or its content; or when its record headers make a PowerPoint document
// stream (IsPowerPointDocumentStream).
template <class Bytes>
void CheckMailAtStart(const Bytes &bytes, SpotList &spots);

} // namespace torvane
