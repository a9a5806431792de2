#pragma once
// Receives a container member's bytes in pieces, in order, while the back
// end holds them: no member needs to be held whole to be searched.

#include "common/ByteView.h"

namespace torvane {

class MemberByteSink {
public:
    virtual ~MemberByteSink() = default;
    // The next piece; valid only during the call. False when no more of
    // the member is wanted: the back end stops and the read still counts
    // as a success.
    virtual bool take(ByteView piece) = 0;
    // Drops what was handed so far: the member is handed again from its
    // first byte (another back end reads it after the first failed half
    // way). False when the sink cannot start again.
    virtual bool restart() { return false; }
};

} // namespace torvane
