#pragma once
// What a container's header may cost the reader that lists it. libarchive's
// 7z and XAR readers take memory for every entry a header declares before
// they list the first one: a header of millions of empty entries, packed
// into a few kilobytes, takes gigabytes. The probes read only the counts,
// and a header that would cost more than a container may is not parsed.

#include <cstdint>

namespace torvane {

// Most memory the listing of one container may take in this process. A
// 7z of 20,000 files costs a few MiB; an installer's XAR a few dozen.
inline constexpr int64_t kMaxHeaderCost = int64_t{128} << 20;

enum class HeaderVerdict {
    Fits,       // the counts were read and are within kMaxHeaderCost
    TooCostly,  // the counts were read and are not
    Unknown,    // the header could not be read this way
    Encrypted,  // the header is packed with a password: no name can be read
};

struct HeaderCost {
    HeaderVerdict verdict = HeaderVerdict::Unknown;
    int64_t entries = 0;  // entries the header declares, as far as it was read
    int64_t bytes = 0;    // the header's decoded size, as declared
};

} // namespace torvane
