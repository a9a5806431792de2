#include "movies/ByteEntropy.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace torvane {

double ByteEntropy(const uint8_t *data, int64_t length, int64_t sample)
{
    const int64_t counted = std::min(length, sample);
    if (!data || counted <= 0)
        return 0;
    std::array<int64_t, 256> counts{};
    for (int64_t i = 0; i < counted; ++i)
        ++counts[data[i]];
    double bits = 0;
    for (const int64_t count : counts) {
        if (count == 0)
            continue;
        const double share = double(count) / double(counted);
        bits -= share * std::log2(share);
    }
    return bits;
}

} // namespace torvane
