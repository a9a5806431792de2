#pragma once
// Maps in the pages of memory about to be written, in one call: the pages
// a first write would fault in one at a time. On a virtual machine each
// fault costs several microseconds, and a fresh buffer of a few MiB
// thousands of them. Only whole pages inside the range are touched; a
// system that cannot do it leaves the pages to fault in as before.

#include <cstddef>

namespace torvane {

void PrefaultForWriting(void *begin, size_t length);

} // namespace torvane
