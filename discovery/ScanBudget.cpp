/*
 * Keeps three allowances for one scan, each sized from the source's length and lowered by what is
 * charged to it. The first charge larger than its allowance sets m_limit, and from then on every
 * charge is refused, whichever allowance it draws on.
 */
#include "discovery/ScanBudget.h"

#include <algorithm>
#include <limits>

namespace torvane {

namespace {

int64_t Allowance(int64_t source_length, int64_t per_byte, int64_t floor)
{
    const int64_t length = std::max<int64_t>(0, source_length);
    // Dividing finds an overflow without causing one. Otherwise a source of 1 MiB gets 4 MiB + 1
    // MiB = 5242880 steps.
    if (length > (std::numeric_limits<int64_t>::max() - floor) / per_byte)
        return std::numeric_limits<int64_t>::max();
    return per_byte * length + floor;
}

} // namespace

ScanBudget::ScanBudget(int64_t source_length)
    : m_steps_left(Allowance(source_length, kStepsPerByte, kStepsFloor)),
      m_decoded_left(Allowance(source_length, kDecodedPerByte, kBytesFloor)),
      m_kept_left(Allowance(source_length, kKeptPerByte, kKeptFloor))
{
}

bool ScanBudget::takeSteps(int64_t steps)
{
    return take(m_steps_left, steps, ScanLimit::Candidates);
}

bool ScanBudget::takeDecoded(int64_t bytes)
{
    if (!take(m_decoded_left, bytes, ScanLimit::Decoded))
        return false;
    // Decoded bytes are bounded above, so this cannot overflow.
    m_kept_left += kKeptPerDecodedByte * std::max<int64_t>(0, bytes);
    return true;
}

bool ScanBudget::takeKept(int64_t bytes)
{
    return take(m_kept_left, bytes, ScanLimit::Kept);
}

bool ScanBudget::take(int64_t &left, int64_t amount, ScanLimit limit)
{
    if (spent())
        return false;
    // A charge equal to what is left still passes.
    if (amount > left) {
        left = 0;
        stop(limit);
        return false;
    }
    left -= std::max<int64_t>(0, amount);
    return true;
}

void ScanBudget::stop(ScanLimit limit)
{
    // The first bound reached stays the one reported.
    if (m_limit == ScanLimit::None)
        m_limit = limit;
}

} // namespace torvane
