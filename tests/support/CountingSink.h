#pragma once
// A movie sink that writes nothing: counts what the scan would have listed
// and keeps where each movie started in its source.

#include "discovery/MovieSink.h"

#include <QList>

#include <cstdint>

namespace torvane::test {

class CountingSink final : public MovieSink {
public:
    bool accept(embed_headinf &record) override
    {
        ++accepted;
        offsets.append(record.source_offset);
        return true;
    }
    int accepted = 0;
    QList<int64_t> offsets;
};

} // namespace torvane::test
