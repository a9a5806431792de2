#pragma once
// A movie sink for fuzz targets: reads every byte of each accepted body and
// signature, so a body that points outside the bytes (or the inflated
// buffer) shows under AddressSanitizer.

#include "discovery/ExeScanner.h"

#include <cstdint>

namespace torvane::fuzz {

class TouchingSink final : public MovieSink {
public:
    bool accept(embed_headinf &record) override
    {
        const int64_t length = record.info.compressed ? record.body_length : record.info.file_length - 8;
        if (length < 0 || length > record.info.file_length)
            __builtin_trap();  // a body never exceeds the declared length
        for (int64_t i = 0; i < length; ++i)
            sum += record.body[i];
        for (int i = 0; i < 8; ++i)
            sum += record.signature[i];
        return true;
    }
    unsigned sum = 0;
};

} // namespace torvane::fuzz
