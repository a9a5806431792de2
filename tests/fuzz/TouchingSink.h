#pragma once
// A movie sink for fuzz targets: reads every byte of each accepted body and
// of the movie as it lies, so a body or extent that points outside the
// bytes (or the decoded buffer) shows under AddressSanitizer.

#include "discovery/SourceScan.h"

#include <cstdint>

namespace torvane::fuzz {

class TouchingSink final : public MovieSink {
public:
    bool accept(embed_headinf &record) override
    {
        const int64_t length = record.info.compressed() ? record.body_length : record.info.file_length - 8;
        if (length < 0 || length > record.info.file_length)
            __builtin_trap();  // a body never exceeds the declared length
        for (int64_t i = 0; i < length; ++i)
            sum += record.body[i];
        if (record.extent < 8)
            __builtin_trap();  // every movie has at least its file header
        for (int64_t i = 0; i < record.extent; ++i)
            sum += record.signature[i];
        for (const qsizetype outer : record.inside) {
            if (outer < 0 || outer >= taken)
                __builtin_trap();  // an outer movie was handed on before
        }
        ++taken;
        return true;
    }
    unsigned sum = 0;
    qsizetype taken = 0;
};

} // namespace torvane::fuzz
