/*
 * Hands a member's bytes to a callback in bounded stretches, from memory or through
 * ReadFilePieces.
 */
#include "discovery/VisitedMember.h"

#include "common/FilePieces.h"

#include <algorithm>

namespace torvane {

bool VisitedMember::read(const std::function<bool(ByteView)> &take) const
{
    if (!inFile()) {
        for (int64_t at = 0; at < memory.size(); at += kVisitStretch) {
            if (!take(memory.range(at, std::min(kVisitStretch, memory.size() - at))))
                break;
        }
        // Stopping early on the callback's request still counts as success.
        return true;
    }
    return ReadFilePieces(path, range, take);
}

} // namespace torvane
