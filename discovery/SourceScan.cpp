#include "discovery/SourceScan.h"

#include "common/RegularFile.h"
#include "common/StopRequest.h"
#include "discovery/CandidatePrefilter.h"
#include "discovery/DeferredHeaders.h"
#include "discovery/FileScanBytes.h"
#include "discovery/MovieCandidate.h"
#include "discovery/ScanProgress.h"
#include "discovery/SourceReport.h"
#include "common/ByteView.h"
#include "movies/LzmaStreams.h"
#include "movies/MovieKind.h"
#include "movies/SignatureSearch.h"

#include <algorithm>
#include <array>
#include <vector>

namespace torvane {

namespace {

constexpr int kSignatureLength = 3;

// Compressed hits wait here while the plain ones are handled. The cap keeps
// memory small for a file made of nothing but signatures; past it the
// compressed pass searches again from the first hit not kept.
constexpr size_t kMaxDeferredHits = size_t{1} << 20;

bool Stopping(const ScanSession &session)
{
    return session.budget.spent() || StopRequested();
}

using SignatureFinder = const uint8_t *(*)(const uint8_t *, const uint8_t *);

bool Wanted(const StretchObserver *observer)
{
    return observer && observer->wantsStretches();
}

// The hits of `find` on the positions [stretch.offset, `readTo`) of
// `stretch`, each handed to `onHit`; with an observer, its sweep finds
// them along with its own signatures. False when `onHit` said stop or the
// source failed.
template <typename OnHit>
bool SweepStretch(const ScanSpan &stretch, int64_t readTo, SignatureFinder find, ScanBytes &bytes,
                  StretchObserver *observer, OnHit onHit)
{
    if (observer) {
        for (const uint8_t *hit = observer->searchAlong(stretch, readTo, stretch.data); hit;
             hit = observer->searchAlong(stretch, readTo, hit + kSignatureLength)) {
            if (bytes.failed() || !onHit(stretch.offset + (hit - stretch.data), hit))
                return false;
        }
        return !bytes.failed();
    }
    const uint8_t *stepEnd = stretch.data + (readTo - stretch.offset);
    // A signature before the step's end reads no further than this.
    const uint8_t *end = std::min(stretch.end(), stepEnd + kSignatureLength - 1);
    for (const uint8_t *hit = find(stretch.data, end); hit && hit < stepEnd; hit = find(hit + kSignatureLength, end)) {
        if (!onHit(stretch.offset + (hit - stretch.data), hit))
            return false;
    }
    return true;
}

// Hands every hit of `find` from `from` on to `onHit(offset, hit)`, in
// order, stretch by stretch; with an observer that wants the stretches,
// `find` must be FindAnyMovieSignature, which the observer's sweep does.
// False when the source failed, the budget is spent, a stop was requested
// or `onHit` said stop.
template <typename OnHit>
bool Sweep(ScanBytes &bytes, int64_t from, SignatureFinder find, const SearchedBytes &where,
           const ScanSession &session, OnHit onHit, StretchObserver *observer = nullptr)
{
    // Only the source's own bytes count towards how far the scan has come.
    ScanProgress *progress = where.depth == 0 ? ThreadScanProgress() : nullptr;
    for (int64_t offset = from; offset < bytes.length();) {
        if (progress)
            progress->advanced(offset, bytes.length());
        if (Stopping(session))
            return false;
        int64_t step = 0;
        const ScanSpan stretch = bytes.stretch(offset, &step);
        if (step <= 0 || bytes.failed())
            return false;
        // The stretch may begin after `offset`, where the source skipped bytes.
        const bool swept = SweepStretch(stretch, offset + step, find, bytes, Wanted(observer) ? observer : nullptr,
                                        [&](int64_t at, const uint8_t *hit) {
                                            return !Stopping(session) && onHit(at, hit);
                                        });
        if (!swept)
            return false;
        offset += step;
    }
    return true;
}

// Judges the candidate at `offset` on `candidate`, its bytes from there on.
CandidateOutcome JudgeOn(const ScanSpan &candidate, int64_t offset, const SearchedBytes &where, ScanSession &session)
{
    SearchedBytes at = where;
    at.begin = candidate.data;
    at.end = candidate.end();
    at.offset_base = where.offset_base < 0 ? -1 : where.offset_base + offset;
    return JudgeMovieCandidate(candidate.data, at, session);
}

// The most of the source read for an LZMA candidate whose data may end
// past where its header says: a movie file whose uncompressed length lies
// as well lies whole within it.
constexpr int64_t kLzmaFileReach = int64_t{16} << 20;

// How far the data of the LZMA candidate at `offset`, whose header
// `header` holds, may reach when its compressed-length field lies, as
// protectors make it (the player decodes the data to their end): as far
// as data of its stated uncompressed length can (LZMA grows bytes it
// cannot shrink by a few percent at most), or kLzmaFileReach; 0 when the
// candidate cannot be such a movie: no LZMA header with usable properties,
// a header that fails the first rules every movie's does (a version, a
// length), or data that do not start with the zero byte every LZMA stream
// starts with. Those rules keep a program's own "ZWS" strings, followed
// by zeros, from each costing a read of the reach.
int64_t LzmaDataReach(ScanBytes &bytes, int64_t offset, const std::array<uint8_t, kLzmaHeaderLength> &header)
{
    const ByteView fields(header.data(), kLzmaHeaderLength);
    const int64_t stated = static_cast<int32_t>(*fields.u32(4));
    if (CompressionOfSignature(header[0]) != MovieCompression::Lzma || static_cast<int8_t>(header[3]) <= 0
        || stated <= 0 || !LzmaPropertiesUsable(header.data() + 12))
        return 0;
    const ScanSpan first = bytes.bytesAt(offset + kLzmaHeaderLength, 1);
    if (first.size < 1 || first.data[0] != 0)
        return 0;
    const int64_t longest = kLzmaHeaderLength + stated + stated / 2 + 4096;
    return std::min(bytes.length() - offset, std::max(longest, kLzmaFileReach));
}

// Judges the candidate at `offset` of `bytes` on the bytes it can occupy
// (CandidateExtentBound), reading them only when a first look does not
// already refuse it; an LZMA candidate that holds no movie there is judged
// again on the bytes its data may reach. False when the source failed.
bool JudgeCandidate(ScanBytes &bytes, int64_t offset, const SearchedBytes &where, ScanSession &session)
{
    const ScanSpan header = bytes.bytesAt(offset, kLzmaHeaderLength);
    if (header.size <= 0)
        return !bytes.failed();
    const std::optional<int64_t> bound = CandidateExtentBound(header.data, header.size);
    // Kept: the reads that follow may move the bytes the span shows.
    std::array<uint8_t, kLzmaHeaderLength> kept{};
    const bool whole = header.size >= kLzmaHeaderLength;
    std::copy(header.data, header.data + std::min<int64_t>(header.size, kLzmaHeaderLength), kept.begin());
    // No usable length: the header alone refuses it.
    int64_t wanted = bound ? std::min(*bound, bytes.length() - offset) : header.size;
    if (!bytes.holds(offset, wanted)) {
        wanted = BytesWorthReading(bytes, offset, wanted, session.budget);
        // A candidate refused at first look was judged all the same.
        if (wanted <= 0)
            session.budget.takeSteps(1);
    }
    CandidateOutcome outcome = CandidateOutcome::NoMovie;
    if (wanted > 0) {
        const ScanSpan candidate = bytes.bytesAt(offset, wanted);
        if (candidate.size < wanted)
            return false;
        outcome = JudgeOn(candidate, offset, where, session);
    }
    // A failure of the source after the judge had its bytes is for the
    // sweep to meet.
    const bool judged = wanted > 0;
    if (outcome != CandidateOutcome::NoMovie || !whole || Stopping(session))
        return judged || !bytes.failed();
    const int64_t reach = LzmaDataReach(bytes, offset, kept);
    if (reach <= std::max<int64_t>(wanted, kLzmaHeaderLength))
        return judged || !bytes.failed();
    const ScanSpan wider = bytes.bytesAt(offset, reach);
    if (wider.size < reach)
        return false;
    JudgeOn(wider, offset, where, session);
    return true;
}

// Scaleform movies ("GFX", "CFX" with zlib) are files of their own, from
// game interfaces; only the start of the bytes is looked at for them, so
// the sweep stays as fast as it is. False when the source failed.
bool JudgeScaleformAtStart(ScanBytes &bytes, const SearchedBytes &where, ScanSession &session)
{
    const ScanSpan head = bytes.bytesAt(0, kSignatureLength);
    if (head.size < kSignatureLength)
        return !bytes.failed();
    const bool scaleform = (head.data[0] == 'G' || head.data[0] == 'C') && head.data[1] == 'F' && head.data[2] == 'X';
    return !scaleform || JudgeCandidate(bytes, 0, where, session);
}

// One sweep finds every signature: plain candidates are handled as they
// come, compressed ones (zlib or LZMA) afterwards, which gives the same
// order as two full passes; `observer`, when given, is handed the same
// stretches. `readPieceByPiece`: the bytes are read stretch by stretch, and
// the compressed candidates' headers are kept while their stretch is held.
// False when the scan did not finish.
bool ScanMovies(ScanBytes &bytes, const SearchedBytes &where, ScanSession &session, bool readPieceByPiece,
                StretchObserver *observer = nullptr)
{
    std::vector<int64_t> compressed;
    DeferredHeaders headers(bytes);
    int64_t resumeCompressed = -1;
    const bool swept =
        Sweep(bytes, 0, FindAnyMovieSignature, where, session, [&](int64_t offset, const uint8_t *hit) {
            if (CompressionOfSignature(*hit) == MovieCompression::None)
                return JudgeCandidate(bytes, offset, where, session);
            if (resumeCompressed < 0) {
                if (compressed.size() < kMaxDeferredHits) {
                    compressed.push_back(offset);
                    if (readPieceByPiece)
                        headers.keep(offset, hit);
                } else {
                    resumeCompressed = offset;
                }
            }
            return true;
        }, observer);
    if (!swept || !JudgeScaleformAtStart(bytes, where, session))
        return false;
    for (const int64_t offset : compressed) {
        if (Stopping(session) || !JudgeCandidate(headers, offset, where, session))
            return false;
    }
    if (resumeCompressed < 0)
        return true;
    return Sweep(bytes, resumeCompressed, FindCompressedMovieSignature, where, session,
                 [&](int64_t offset, const uint8_t *) { return JudgeCandidate(bytes, offset, where, session); });
}

} // namespace

void NoteUnreadSource(const QString &path, const FileScanBytes &source, SourceReport &report)
{
    if (source.changed())
        report.sourceChanged(path);
    else if (source.readError() != 0)
        report.sourceUnread(path, source.readError());
}

void ScanSearchedBytes(const SearchedBytes &where, ScanSession &session)
{
    if (!where.begin || where.end <= where.begin)
        return;
    MemoryScanBytes bytes(where.begin, where.end);
    ScanMovies(bytes, where, session, false);
}

ScanLimit ScanMoviesInBytes(const uint8_t *begin, const uint8_t *end, int64_t source_length,
                            MovieSink &sink)
{
    ScanSession session(sink, source_length);
    SearchedBytes where;
    where.begin = begin;
    where.end = end;
    where.source_length = source_length;
    ScanSearchedBytes(where, session);
    return session.budget.limit();
}

ScanLimit ScanMoviesInScanBytes(ScanBytes &bytes, MovieSink &sink, StretchObserver *observer, bool *finished)
{
    ScanSession session(sink, bytes.length());
    SearchedBytes where;
    where.source_length = bytes.length();
    const bool swept = ScanMovies(bytes, where, session, true, observer);
    *finished = swept || (session.budget.spent() && !bytes.failed() && !StopRequested());
    if (*finished && observer)
        observer->scanEnded();
    return session.budget.limit();
}

namespace {

// The scan of a source opened already; see ScanMoviesInFile. Once the
// movies are found, the observer is told, so that it reads on alone to the
// end where the scan stopped early on a spent budget.
bool ScanOpenedSource(const QString &path, FileScanBytes &source, MovieSink &sink, ScanLimit *limit,
                      StretchObserver *observer, SourceReport &report)
{
    if (limit)
        *limit = ScanLimit::None;
    ScanSession session(sink, source.length());
    SearchedBytes where;
    where.source_length = source.length();
    const bool finished = ScanMovies(source, where, session, true, observer);
    if (limit)
        *limit = session.budget.limit();
    // A spent budget ends the scan early on purpose: what it found stands.
    const bool whole = finished || (session.budget.spent() && !source.failed() && !StopRequested());
    if (whole && observer)
        observer->scanEnded();
    if (whole && !source.failed() && source.stillAsOpened())
        return true;
    NoteUnreadSource(path, source, report);
    return false;
}

} // namespace

bool OpenSourceForScan(const QString &path, FileScanBytes &source, bool *nothingToScan, SourceReport &report)
{
    *nothingToScan = false;
    switch (source.open(path)) {
    case FileScanBytes::Opened::NotASource:
        *nothingToScan = true;
        return false;
    case FileScanBytes::Opened::Failed:
        NoteUnreadSource(path, source, report);
        return false;
    case FileScanBytes::Opened::Yes:
        break;
    }
    return true;
}

bool ScanMoviesInFile(const QString &path, MovieSink &sink, SourceReport &report, ScanLimit *limit)
{
    if (limit)
        *limit = ScanLimit::None;
    FileScanBytes source;
    bool nothingToScan = false;
    if (!OpenSourceForScan(path, source, &nothingToScan, report))
        return nothingToScan;
    return ScanOpenedSource(path, source, sink, limit, nullptr, report);
}

bool ScanOpenedFile(const QString &path, FileScanBytes &source, MovieSink &sink,
                              StretchObserver *observer, SourceReport &report)
{
    // Found movies stay listed only once the whole source was read as it
    // was: nothing half-read is listed.
    const qsizetype before = sink.held();
    ScanLimit limit = ScanLimit::None;
    if (!ScanOpenedSource(path, source, sink, &limit, observer, report)) {
        sink.withdrawTo(before);
        return false;
    }
    report.scanStopped(path, limit);
    return true;
}

bool ScanSourceFile(const QString &path, MovieSink &sink, SourceReport &report)
{
    FileScanBytes source;
    bool nothingToScan = false;
    if (!OpenSourceForScan(path, source, &nothingToScan, report))
        return nothingToScan;
    return ScanOpenedFile(path, source, sink, nullptr, report);
}

SourceReport FindMoviesInExe(const QString &path, MovieList *list)
{
    SourceReport report;
    if (!list)
        return report;
    TempFileMovieSink sink(*list, report);
    ScanSourceFile(path, sink, report);
    return report;
}

} // namespace torvane
