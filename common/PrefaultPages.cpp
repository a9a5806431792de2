/*
 * Rounds the range inward to whole pages and asks the kernel to populate them; the result of
 * madvise is ignored, since later writes fault missing pages in anyway.
 */
#include "common/PrefaultPages.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace torvane {

void PrefaultForWriting(void *begin, size_t length)
{
#ifdef MADV_POPULATE_WRITE
    static const auto kPage = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto from = (reinterpret_cast<uintptr_t>(begin) + kPage - 1) & ~(kPage - 1);
    const auto to = (reinterpret_cast<uintptr_t>(begin) + length) & ~(kPage - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE);
#else
    (void)begin;
    (void)length;
#endif
}

} // namespace torvane
