#include "discovery/MovieCandidate.h"

#include "movies/SwfHeader.h"
#include "movies/TagStream.h"

#include <vector>

namespace torvane {

namespace {
constexpr int kSignatureLength = 3;
} // namespace

bool AcceptMovieCandidate(const uint8_t *signature, const uint8_t *end, int64_t source_length,
                          int64_t source_offset, MovieSink &sink)
{
    SwfReader reader;
    embed_headinf record;
    std::vector<uint8_t> inflated;
    if (!ReadSwfHeader(signature, end, source_length, reader, record.info, record.body,
                       record.body_length, inflated))
        return false;

    int64_t available = 0;
    if (record.info.compressed) {
        available = record.body_length;
    } else {
        // A plain movie is copied from the searched bytes, so all of it must
        // be there; a cut-off one is not listed.
        available = end - record.body;
        const int64_t body_bytes = int64_t{record.info.file_length} - 8;
        if (body_bytes > available)
            return false;
        record.body_length = static_cast<int32_t>(body_bytes);
    }
    if (!TagStreamHoldsTogether(record.body, available, record.info))
        return false;

    record.signature = signature;
    record.source_offset = source_offset;
    record.signature_bytes = QByteArray(reinterpret_cast<const char *>(signature), kSignatureLength);
    return sink.accept(record);
}

} // namespace torvane
