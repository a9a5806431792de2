#include "discovery/ExeScanner.h"

#include "discovery/SignatureSearch.h"
#include "discovery/TagStream.h"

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

bool TempFileMovieSink::accept(embed_headinf &record)
{
    if (!WriteMovieTempFile(record))
        return false;
    embed_headinf listed = record;
    listed.body = nullptr;  // the body goes with the scan's memory
    AppendMovie(m_list, listed);
    return true;
}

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

bool HandleMovieCandidate(const uint8_t *signature, const uint8_t *end, int64_t source_length,
                          MovieList &list, int64_t source_offset)
{
    TempFileMovieSink sink(list);
    return AcceptMovieCandidate(signature, end, source_length, source_offset, sink);
}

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
    for (const uint8_t *hit = FindAnyMovieSignature(begin, end); hit;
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
    for (const uint8_t *hit : compressed)
        AcceptMovieCandidate(hit, end, source_length, hit - begin, sink);
    for (const uint8_t *hit = resume_compressed; hit;
         hit = FindSignature(hit + kSignatureLength, end, "CWS"))
        AcceptMovieCandidate(hit, end, source_length, hit - begin, sink);
}

void FindMoviesInExe(const QString &path, MovieList *list)
{
    if (!list)
        return;
    SwfReader source;
    if (!LoadWholeFile(source, path))
        return;
    TempFileMovieSink sink(*list);
    ScanMoviesInBytes(source.data, source.data + source.length, source.length, sink);
}

} // namespace torvane
