#include "discovery/ExeScanner.h"

#include "common/StopRequest.h"
#include "discovery/LoadWholeFile.h"
#include "discovery/MovieCandidate.h"
#include "movies/SignatureSearch.h"

#include <vector>

namespace torvane {

namespace {

constexpr int kSignatureLength = 3;

bool IsCompressedSignature(const uint8_t *p)
{
    return p[0] == 'C' || p[0] == 'c';
}

// Compressed hits wait here while the plain ones are handled. The cap keeps
// memory small for a file made of nothing but signatures; past it the
// compressed pass searches again from the first hit not kept.
constexpr size_t kMaxDeferredHits = size_t{1} << 20;

} // namespace

void ScanMoviesInBytes(const uint8_t *begin, const uint8_t *end, int64_t source_length,
                       MovieSink &sink)
{
    if (!begin || end <= begin)
        return;
    // One sweep finds both signatures: plain candidates are handled as they
    // come, compressed ones afterwards, which gives the same order as two
    // full passes.
    std::vector<const uint8_t *> compressed;
    const uint8_t *resume_compressed = nullptr;
    for (const uint8_t *hit = FindAnyMovieSignature(begin, end); hit && !StopRequested();
         hit = FindAnyMovieSignature(hit + kSignatureLength, end)) {
        if (!IsCompressedSignature(hit)) {
            AcceptMovieCandidate(hit, end, source_length, hit - begin, sink);
        } else if (!resume_compressed) {
            if (compressed.size() < kMaxDeferredHits)
                compressed.push_back(hit);
            else
                resume_compressed = hit;
        }
    }
    for (const uint8_t *hit : compressed) {
        if (StopRequested())
            return;
        AcceptMovieCandidate(hit, end, source_length, hit - begin, sink);
    }
    for (const uint8_t *hit = resume_compressed; hit && !StopRequested();
         hit = FindSignature(hit + kSignatureLength, end, "CWS"))
        AcceptMovieCandidate(hit, end, source_length, hit - begin, sink);
}

void FindMoviesInExe(const QString &path, MovieSink &sink)
{
    SwfReader source;
    if (!LoadWholeFile(source, path))
        return;
    ScanMoviesInBytes(source.data, source.data + source.length, source.length, sink);
}

void FindMoviesInExe(const QString &path, MovieList *list)
{
    if (!list)
        return;
    TempFileMovieSink sink(*list);
    FindMoviesInExe(path, sink);
}

} // namespace torvane
