// One movie candidate at the start of arbitrary bytes: the header reader,
// inflation within the declared length, the tag-stream check, and each
// reading of an LZMA header whose length fields lie. Unlike the whole
// scan, every run goes straight to the header rules.

#include "discovery/MovieCandidate.h"
#include "movies/LyingLzmaHeader.h"
#include "movies/SwfHeader.h"
#include "movies/TagStream.h"
#include "tests/fuzz/TouchingSink.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace torvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    const uint8_t *begin = bytes.data();
    const uint8_t *end = begin + bytes.size();
    const auto length = static_cast<int64_t>(bytes.size());

    fuzz::TouchingSink sink;
    SourceReport report;
    AcceptMovieCandidate(begin, end, length, 0, sink, report);

    // The tag walk on its own, over whatever the header reader left, with
    // the bytes present cut short of the declared length.
    SwfReader reader;
    swf_headinf info;
    const uint8_t *body = nullptr;
    int32_t bodyLength = 0;
    BodyDecoding decoded;
    if (ReadSwfHeader(begin, end, length, reader, info, body, bodyLength, decoded)) {
        const int64_t available = info.compressed() ? bodyLength : end - body;
        TagStreamHoldsTogether(body, available / 2, info);
    }

    for (const LzmaDataEnd until : {LzmaDataEnd::AtStatedLength, LzmaDataEnd::AtStatedDataLength, LzmaDataEnd::AtBytesEnd}) {
        int64_t produced = 0;
        if (const auto corrected = CorrectLzmaHeader(begin, end, until, int64_t{1} << 20, produced))
            LyingHeaderWarning(*corrected);
    }
    return 0;
}
