// Pages mapped in ahead of a write: the whole pages inside the range are
// resident afterwards, those it only touches at its ends are left alone,
// and what the memory holds is kept.

#include "common/PrefaultPages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

using namespace torvane;

namespace {

std::vector<bool> Resident(const uint8_t *pages, size_t count, size_t page)
{
    std::vector<unsigned char> flags(count);
    if (::mincore(const_cast<uint8_t *>(pages), count * page, flags.data()) != 0)
        return {};
    std::vector<bool> resident;
    for (const unsigned char flag : flags)
        resident.push_back((flag & 1) != 0);
    return resident;
}

TEST(PrefaultPages, MapsTheWholePagesInsideTheRangeAndKeepsTheirBytes)
{
    const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    constexpr size_t kPages = 6;
    void *mapped = ::mmap(nullptr, kPages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto *bytes = static_cast<uint8_t *>(mapped);
    // Page 3 holds bytes already; the range starts inside page 1 and ends
    // inside page 4, so only pages 2 and 3 are whole in it.
    std::memset(bytes + 3 * page, 0x5A, page);
    PrefaultForWriting(bytes + page + 1, 4 * page - 2);
    const std::vector<bool> resident = Resident(bytes, kPages, page);
    ASSERT_EQ(resident.size(), kPages);
    EXPECT_FALSE(resident[0]);
    EXPECT_FALSE(resident[1]);  // only its tail is in the range
    EXPECT_TRUE(resident[2]);
    EXPECT_TRUE(resident[3]);
    EXPECT_FALSE(resident[4]);  // only its head is in the range
    EXPECT_FALSE(resident[5]);
    for (size_t i = 0; i < page; ++i)
        ASSERT_EQ(bytes[3 * page + i], 0x5A);
    ::munmap(mapped, kPages * page);
}

} // namespace
