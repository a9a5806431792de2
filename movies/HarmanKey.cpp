#include "movies/HarmanKey.h"

#include <string>

namespace torvane {

uint32_t HarmanHash(uint32_t sum)
{
    const std::string line(kHarmanLine);
    const size_t turn = sum % line.size();
    const std::string text = line.substr(turn) + line.substr(0, turn) + " EncryptSWF " + std::to_string(sum);
    uint32_t hash = 0;
    for (const char c : text)
        hash = hash * 31 + static_cast<uint8_t>(c);
    return hash;
}

uint32_t LoadWord(const uint8_t *at)
{
    return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

void StoreWord(uint8_t *at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace torvane
