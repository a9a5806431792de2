#include "discovery/MovieCandidate.h"

#include "common/StopRequest.h"
#include "discovery/PackedMovies.h"
#include "discovery/SourceScan.h"
#include "movies/LyingLzmaHeader.h"
#include "movies/MovieCodeStrings.h"
#include "movies/MovieKind.h"
#include "movies/SwfHeader.h"
#include "movies/TagStream.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace torvane {

namespace {

constexpr int kSignatureLength = 3;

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

bool IsLowerCaseLetter(uint8_t letter)
{
    return letter >= 'a' && letter <= 'z';
}

// Whether an LZMA candidate refused as `verdict` may be a movie whose
// compressed-length field lies: its data may end elsewhere than it says.
// Such data start as every LZMA stream does, with a zero byte.
bool MayLieAboutItsDataLength(const uint8_t *signature, const uint8_t *end, HeaderVerdict verdict)
{
    const bool dataMisplaced = verdict == HeaderVerdict::TooLittlePresent || verdict == HeaderVerdict::StreamDamaged
                               || verdict == HeaderVerdict::StreamLongerThanDeclared;
    return dataMisplaced && end - signature > kLzmaHeaderLength
           && CompressionOfSignature(signature[0]) == MovieCompression::Lzma && signature[kLzmaHeaderLength] == 0;
}

// An LZMA candidate whose data decode to a movie although its header
// states another uncompressed length or another length of data, as the
// player ignores: judged on a copy with the fields corrected and listed
// with a warning; its bytes are copied as they lie, up to its data's end.
// The data may reach `dataEnd`, past where the header says they end.
HeaderVerdict JudgeWithHeaderCorrected(const uint8_t *signature, const uint8_t *dataEnd, const SearchedBytes &where,
                                       SwfReader &reader, embed_headinf &record, BodyDecoding &decoded,
                                       std::optional<CorrectedLzmaMovie> &corrected, ScanBudget &budget,
                                       std::initializer_list<LzmaDataEnd> readings)
{
    // The rule that a movie is at most five times its source bounds what
    // the data may decode to, so that a bomb costs no more than a movie.
    constexpr int64_t kMostTimesTheSource = 5;
    HeaderVerdict verdict = HeaderVerdict::StreamDamaged;
    for (const LzmaDataEnd until : readings) {
        const int64_t capacity = std::min(budget.decodeAllowance(), kMostTimesTheSource * where.source_length);
        int64_t produced = 0;
        corrected = CorrectLzmaHeader(signature, dataEnd, until, capacity, produced);
        if (!budget.takeDecoded(produced))
            return HeaderVerdict::OverBudget;
        if (!corrected)
            continue;
        decoded = BodyDecoding();
        decoded.allowance = budget.decodeAllowance();
        const uint8_t *copy = corrected->movie.data();
        verdict = JudgeSwfHeader(copy, copy + corrected->movie.size(), where.source_length, reader, record.info,
                                 record.body, record.body_length, decoded);
        budget.takeDecoded(decoded.produced);
        if (verdict == HeaderVerdict::Accepted) {
            record.warnings.append(LyingHeaderWarning(*corrected));
            return verdict;
        }
    }
    corrected.reset();
    return verdict;
}

// The strings a loader's code holds, each a key it may hand decryptBlob.
// `available` bytes of its body lie in memory.
QList<QByteArray> BlobKeysOf(const embed_headinf &record, int64_t available)
{
    return ReadMovieCodeStrings(ByteView(record.body, available), record.info.version).strings;
}

} // namespace

CandidateOutcome JudgeMovieCandidate(const uint8_t *signature, const SearchedBytes &where, ScanSession &session)
{
    ScanBudget &budget = session.budget;
    if (StopRequested() || !budget.takeSteps(1))
        return CandidateOutcome::NotTaken;
    const uint8_t *end = CandidateEnd(signature, where.end);
    // A lower-case first letter is also how the AIR SDK marks a movie it
    // encrypted; one that does not open so is judged as it lies.
    if (signature < end && IsLowerCaseLetter(signature[0]) && AcceptHarmanMovie(signature, end, where, session))
        return CandidateOutcome::Taken;

    SwfReader reader;
    embed_headinf record;
    BodyDecoding decoded;
    decoded.allowance = budget.decodeAllowance();
    HeaderVerdict verdict = JudgeSwfHeader(signature, end, where.source_length, reader, record.info, record.body,
                                           record.body_length, decoded);
    budget.takeDecoded(decoded.produced);
    // Judged on it, the corrected copy lives as long as the record's body.
    std::optional<CorrectedLzmaMovie> corrected;
    if (verdict != HeaderVerdict::Accepted && verdict != HeaderVerdict::OverBudget) {
        // The data's length as stated first, then wherever the data end.
        const bool lengthMayLie = signature < end
                                  && MayLieAboutItsLength(signature[0], verdict == HeaderVerdict::StreamLongerThanDeclared,
                                                          decoded.produced);
        const bool dataMayLie = MayLieAboutItsDataLength(signature, where.end, verdict);
        if (lengthMayLie && !dataMayLie)
            verdict = JudgeWithHeaderCorrected(signature, end, where, reader, record, decoded, corrected, budget,
                                               {LzmaDataEnd::AtStatedDataLength});
        else if (dataMayLie)
            verdict = JudgeWithHeaderCorrected(signature, where.end, where, reader, record, decoded, corrected, budget,
                                               {LzmaDataEnd::AtStatedLength, LzmaDataEnd::AtStatedDataLength,
                                                LzmaDataEnd::AtBytesEnd});
    }
    if (verdict == HeaderVerdict::OverBudget)
        budget.decodeAllowanceSpent();
    if (verdict != HeaderVerdict::Accepted)
        return verdict == HeaderVerdict::OverBudget ? CandidateOutcome::NotTaken : CandidateOutcome::NoMovie;

    int64_t available = 0;
    if (record.info.compressed()) {
        available = record.body_length;
    } else {
        // A plain movie is copied from the searched bytes, so all of it must
        // be there; a cut-off one is not listed.
        available = end - record.body;
        const int64_t body_bytes = int64_t{record.info.file_length} - kFileHeaderLength;
        if (body_bytes > available)
            return CandidateOutcome::NoMovie;
        record.body_length = static_cast<int32_t>(body_bytes);
    }
    int64_t tags = 0;
    bool binary_data = false;
    const bool holds = TagStreamHoldsTogether(record.body, available, record.info, &tags, &binary_data);
    if (!budget.takeSteps(tags))
        return CandidateOutcome::NotTaken;
    if (!holds)
        return CandidateOutcome::NoMovie;
    if (ListedByTheOuterSearch(where, signature, decoded.extent))
        return CandidateOutcome::NotTaken;

    record.signature = signature;
    record.source_offset = where.offset_base < 0 ? -1 : where.offset_base + (signature - where.begin);
    record.signature_bytes = QByteArray(reinterpret_cast<const char *>(signature), kSignatureLength);
    record.extent = decoded.extent;
    record.inside = where.inside;
    if (where.opened) {
        record.packing = where.opened->packing;
        record.packed_length = where.opened->packed_length;
    }
    // Only a movie with binary data can be a loader: every other costs
    // nothing more than before.
    const bool nests = where.depth < kDeepestNesting;
    const std::vector<OpenedPayload> opened = nests && binary_data
                                                  ? OpenLoaderPayloads(record, available, BlobKeysOf(record, available), session)
                                                  : std::vector<OpenedPayload>();
    if (!budget.takeKept(record.extent) || !session.sink.accept(record))
        return CandidateOutcome::NotTaken;
    const qsizetype ordinal = session.taken++;
    if (!nests)
        return CandidateOutcome::Taken;

    SearchedBytes body;
    body.depth = where.depth + 1;
    body.inside = where.inside;
    body.inside.append(ordinal);
    // Offsets inside count in the movie's uncompressed file, header included.
    body.offset_base = kFileHeaderLength;
    if (record.info.compressed() && !decoded.bytes.empty()) {
        body.begin = decoded.bytes.data();
        body.end = body.begin + decoded.bytes.size();
        // An opened movie's bytes lie nowhere the search around it sees.
        if (!where.opened) {
            body.packed_begin = signature;
            body.packed_end = signature + record.extent;
        }
    } else if (where.opened) {
        body.begin = record.body;
        body.end = record.body + record.body_length;
    }
    body.source_length = body.end - body.begin;
    ScanSearchedBytes(body, session);
    for (const OpenedPayload &payload : opened)
        AcceptOpenedMovie(payload.movie, payload.from, payload.offset, body, session);
    return CandidateOutcome::Taken;
}

bool AcceptMovieCandidate(const uint8_t *signature, const SearchedBytes &where, ScanSession &session)
{
    return JudgeMovieCandidate(signature, where, session) == CandidateOutcome::Taken;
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
