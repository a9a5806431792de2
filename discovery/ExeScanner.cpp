#include "discovery/ExeScanner.h"

#include "common/StopRequest.h"
#include "discovery/LoadWholeFile.h"
#include "discovery/MovieCandidate.h"
#include "movies/MovieKind.h"
#include "movies/SignatureSearch.h"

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

} // namespace

void ScanSearchedBytes(const SearchedBytes &where, ScanSession &session)
{
    const uint8_t *begin = where.begin;
    const uint8_t *end = where.end;
    if (!begin || end <= begin)
        return;
    // One sweep finds every signature: plain candidates are handled as they
    // come, compressed ones afterwards, which gives the same order as two
    // full passes.
    std::vector<const uint8_t *> compressed;
    const uint8_t *resume_compressed = nullptr;
    for (const uint8_t *hit = FindAnyMovieSignature(begin, end); hit && !Stopping(session);
         hit = FindAnyMovieSignature(hit + kSignatureLength, end)) {
        if (CompressionOfSignature(*hit) == MovieCompression::None) {
            AcceptMovieCandidate(hit, where, session);
        } else if (!resume_compressed) {
            if (compressed.size() < kMaxDeferredHits)
                compressed.push_back(hit);
            else
                resume_compressed = hit;
        }
    }
    for (const uint8_t *hit : compressed) {
        if (Stopping(session))
            return;
        AcceptMovieCandidate(hit, where, session);
    }
    for (const uint8_t *hit = resume_compressed; hit && !Stopping(session);
         hit = FindCompressedMovieSignature(hit + kSignatureLength, end))
        AcceptMovieCandidate(hit, where, session);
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

void FindMoviesInExe(const QString &path, MovieSink &sink)
{
    SwfReader source;
    if (!LoadWholeFile(source, path))
        return;
    const ScanLimit limit = ScanMoviesInBytes(source.data, source.data + source.length, source.length, sink);
    ReportScanLimit(path, limit);
}

void FindMoviesInExe(const QString &path, MovieList *list)
{
    if (!list)
        return;
    TempFileMovieSink sink(*list);
    FindMoviesInExe(path, sink);
}

} // namespace torvane
