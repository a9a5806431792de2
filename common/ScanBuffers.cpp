#include "common/ScanBuffers.h"

#include "common/PrefaultPages.h"

#include <algorithm>
#include <array>
#include <new>
#include <utility>

namespace torvane {

namespace {

// A scan holds two buffers (the stretch and the candidate's); two spares
// more cover a nested container's scan.
constexpr size_t kKeptPerThread = 4;
// Larger buffers (a big candidate's) are rare and freed at once.
constexpr int64_t kLargestKept = int64_t{8} << 20;

struct Spares {
    std::array<ScanBuffer, kKeptPerThread> buffers;
};

thread_local Spares t_spares;

} // namespace

ScanBuffer TakeScanBuffer(int64_t capacity, int64_t filledAtOnce)
{
    // Only a buffer of the very size: readers swap their buffers with each
    // other, trusting them to be of one size.
    for (ScanBuffer &spare : t_spares.buffers) {
        if (spare.data && spare.capacity == capacity)
            return std::exchange(spare, ScanBuffer{});
    }
    ScanBuffer fresh;
    fresh.data.reset(new (std::nothrow) uint8_t[static_cast<size_t>(capacity)]);
    fresh.capacity = fresh.data ? capacity : 0;
    if (fresh.data && filledAtOnce > 0)
        PrefaultForWriting(fresh.data.get(), static_cast<size_t>(std::min(filledAtOnce, capacity)));
    return fresh;
}

void KeepScanBuffer(ScanBuffer buffer)
{
    if (!buffer.data || buffer.capacity > kLargestKept)
        return;
    ScanBuffer *smallest = nullptr;
    for (ScanBuffer &spare : t_spares.buffers) {
        if (!spare.data) {
            spare = std::move(buffer);
            return;
        }
        if (!smallest || spare.capacity < smallest->capacity)
            smallest = &spare;
    }
    // All kept: the smallest makes room for a larger one.
    if (smallest->capacity < buffer.capacity)
        *smallest = std::move(buffer);
}

} // namespace torvane
