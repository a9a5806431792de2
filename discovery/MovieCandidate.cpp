#include "discovery/MovieCandidate.h"

#include "common/StopRequest.h"
#include "discovery/SourceScan.h"
#include "movies/MovieKind.h"
#include "movies/SwfHeader.h"
#include "movies/TagStream.h"

#include <QFile>

#include <cstring>

namespace torvane {

namespace {

constexpr int kSignatureLength = 3;
constexpr int64_t kFileHeaderLength = 8;

// The end of the bytes a candidate can occupy: the searched bytes' end,
// or sooner when its header says it cannot reach that far.
const uint8_t *CandidateEnd(const uint8_t *signature, const uint8_t *end)
{
    const std::optional<int64_t> bound = CandidateExtentBound(signature, end - signature);
    return bound && *bound < end - signature ? signature + *bound : end;
}

// The bytes of a candidate that stands alone.
SearchedBytes Alone(const uint8_t *signature, const uint8_t *end, int64_t source_length,
                    int64_t source_offset)
{
    SearchedBytes where;
    where.begin = signature;
    where.end = end;
    where.source_length = source_length;
    where.offset_base = source_offset;
    return where;
}

// True when the movie's bytes lie verbatim in the compressed movie whose
// body is being searched, where the search around it finds them too.
bool ListedByTheOuterSearch(const SearchedBytes &where, const uint8_t *signature, int64_t extent)
{
    if (!where.packed_begin || extent <= 0 || extent > where.packed_end - where.packed_begin)
        return false;
    return ::memmem(where.packed_begin, static_cast<size_t>(where.packed_end - where.packed_begin), signature,
                    static_cast<size_t>(extent))
           != nullptr;
}

} // namespace

bool AcceptMovieCandidate(const uint8_t *signature, const SearchedBytes &where, ScanSession &session)
{
    ScanBudget &budget = session.budget;
    if (StopRequested() || !budget.takeSteps(1))
        return false;
    const uint8_t *end = CandidateEnd(signature, where.end);

    SwfReader reader;
    embed_headinf record;
    BodyDecoding decoded;
    decoded.allowance = budget.decodeAllowance();
    const HeaderVerdict verdict = JudgeSwfHeader(signature, end, where.source_length, reader, record.info,
                                                 record.body, record.body_length, decoded);
    budget.takeDecoded(decoded.produced);
    if (verdict == HeaderVerdict::OverBudget)
        budget.decodeAllowanceSpent();
    if (verdict != HeaderVerdict::Accepted)
        return false;

    int64_t available = 0;
    if (record.info.compressed()) {
        available = record.body_length;
    } else {
        // A plain movie is copied from the searched bytes, so all of it must
        // be there; a cut-off one is not listed.
        available = end - record.body;
        const int64_t body_bytes = int64_t{record.info.file_length} - kFileHeaderLength;
        if (body_bytes > available)
            return false;
        record.body_length = static_cast<int32_t>(body_bytes);
    }
    int64_t tags = 0;
    const bool holds = TagStreamHoldsTogether(record.body, available, record.info, &tags);
    if (!budget.takeSteps(tags) || !holds)
        return false;
    if (ListedByTheOuterSearch(where, signature, decoded.extent))
        return false;

    record.signature = signature;
    record.source_offset = where.offset_base < 0 ? -1 : where.offset_base + (signature - where.begin);
    record.signature_bytes = QByteArray(reinterpret_cast<const char *>(signature), kSignatureLength);
    record.extent = decoded.extent;
    record.inside = where.inside;
    if (!budget.takeKept(record.extent) || !session.sink.accept(record))
        return false;
    const qsizetype ordinal = session.taken++;

    if (record.info.compressed() && where.depth < kDeepestNesting && !decoded.bytes.empty()) {
        SearchedBytes body;
        body.begin = decoded.bytes.data();
        body.end = body.begin + decoded.bytes.size();
        body.source_length = static_cast<int64_t>(decoded.bytes.size());
        // Offsets inside count in the movie's uncompressed file, header included.
        body.offset_base = kFileHeaderLength;
        body.depth = where.depth + 1;
        body.inside = where.inside;
        body.inside.append(ordinal);
        body.packed_begin = signature;
        body.packed_end = signature + record.extent;
        ScanSearchedBytes(body, session);
    }
    return true;
}

bool AcceptMovieCandidate(const uint8_t *signature, const uint8_t *end, int64_t source_length,
                          int64_t source_offset, MovieSink &sink, SourceReport &report)
{
    ScanSession session(sink, source_length);
    const bool taken =
        AcceptMovieCandidate(signature, Alone(signature, end, source_length, source_offset), session);
    report.scanStopped(QString(), session.budget.limit());
    return taken;
}

} // namespace torvane
