#include "discovery/ExeScanner.h"

#include "common/StopRequest.h"
#include "common/UserDialogs.h"
#include "discovery/CandidateExtent.h"
#include "discovery/CandidatePrefilter.h"
#include "discovery/FileScanBytes.h"
#include "discovery/MovieCandidate.h"
#include "discovery/ScanProgress.h"
#include "movies/SignatureSearch.h"

#include <vector>

namespace torvane {

namespace {

constexpr int kSignatureLength = 3;
constexpr int64_t kFileHeaderLength = 8;

bool IsCompressedSignature(const uint8_t *p)
{
    return p[0] == 'C' || p[0] == 'c';
}

const uint8_t *FindCompressedSignature(const uint8_t *from, const uint8_t *end)
{
    return FindSignature(from, end, "CWS");
}

// Compressed hits wait here while the plain ones are handled. The cap keeps
// memory small for a file made of nothing but signatures; past it the
// compressed pass searches again from the first hit not kept.
constexpr size_t kMaxDeferredHits = size_t{1} << 20;

using SignatureFinder = const uint8_t *(*)(const uint8_t *, const uint8_t *);

// Hands every hit of `find` from `from` on to `onHit(offset, hit)`, in
// order, stretch by stretch. False when the source failed, a stop was
// requested or `onHit` said stop.
template <typename OnHit>
bool Sweep(ScanBytes &bytes, int64_t from, SignatureFinder find, OnHit onHit)
{
    ScanProgress *progress = ThreadScanProgress();
    for (int64_t offset = from; offset < bytes.length();) {
        if (progress)
            progress->advanced(offset, bytes.length());
        if (StopRequested())
            return false;
        int64_t step = 0;
        const ScanSpan stretch = bytes.stretch(offset, &step);
        if (step <= 0 || bytes.failed())
            return false;
        // The stretch may begin after `offset`, where the source skipped bytes.
        const uint8_t *stepEnd = stretch.data + (offset + step - stretch.offset);
        for (const uint8_t *hit = find(stretch.data, stretch.end()); hit && hit < stepEnd;
             hit = find(hit + kSignatureLength, stretch.end())) {
            if (!onHit(stretch.offset + (hit - stretch.data), hit))
                return false;
        }
        offset += step;
    }
    return true;
}

// Judges the candidate at `offset` on the bytes it can occupy, reading them
// only when a first look does not already refuse it. False when the source
// failed.
bool JudgeCandidate(ScanBytes &bytes, int64_t offset, int64_t sourceLength, MovieSink &sink)
{
    const ScanSpan header = bytes.bytesAt(offset, kFileHeaderLength);
    if (header.size < kFileHeaderLength)
        return !bytes.failed();
    int64_t wanted = std::min(MostSourceBytesOfCandidate(header.data), bytes.length() - offset);
    if (!bytes.holds(offset, wanted))
        wanted = BytesWorthReading(bytes, offset, wanted);
    if (wanted <= 0)
        return !bytes.failed();
    const ScanSpan candidate = bytes.bytesAt(offset, wanted);
    if (candidate.size < wanted)
        return false;
    AcceptMovieCandidate(candidate.data, candidate.end(), sourceLength, offset, sink);
    return true;
}

// One sweep finds both signatures: plain candidates are handled as they
// come, compressed ones afterwards, which gives the same order as two full
// passes. False when the scan did not finish.
bool ScanMovies(ScanBytes &bytes, int64_t sourceLength, MovieSink &sink)
{
    std::vector<int64_t> compressed;
    int64_t resumeCompressed = -1;
    const bool swept = Sweep(bytes, 0, FindAnyMovieSignature, [&](int64_t offset, const uint8_t *hit) {
        if (!IsCompressedSignature(hit))
            return JudgeCandidate(bytes, offset, sourceLength, sink);
        if (resumeCompressed < 0) {
            if (compressed.size() < kMaxDeferredHits)
                compressed.push_back(offset);
            else
                resumeCompressed = offset;
        }
        return true;
    });
    if (!swept)
        return false;
    for (const int64_t offset : compressed) {
        if (StopRequested() || !JudgeCandidate(bytes, offset, sourceLength, sink))
            return false;
    }
    if (resumeCompressed < 0)
        return true;
    return Sweep(bytes, resumeCompressed, FindCompressedSignature,
                 [&](int64_t offset, const uint8_t *) { return JudgeCandidate(bytes, offset, sourceLength, sink); });
}

void ReportUnreadSource(const QString &path, const FileScanBytes &source)
{
    if (source.changed())
        Dialogs().reportFileError(path, SourceChangedText());
    else if (source.readError() != 0)
        ReportFileError(path, source.readError());
}

} // namespace

QString SourceChangedText()
{
    return QStringLiteral("The file changed while it was being read; nothing was listed from it.");
}

void ScanMoviesInBytes(const uint8_t *begin, const uint8_t *end, int64_t source_length,
                       MovieSink &sink)
{
    if (!begin || end <= begin)
        return;
    MemoryScanBytes bytes(begin, end);
    ScanMovies(bytes, source_length, sink);
}

bool ScanMoviesInFile(const QString &path, MovieSink &sink)
{
    FileScanBytes source;
    switch (source.open(path)) {
    case FileScanBytes::Opened::NotASource:
        return true;
    case FileScanBytes::Opened::Failed:
        ReportFileError(path, errno);
        return false;
    case FileScanBytes::Opened::Yes:
        break;
    }
    const bool finished = ScanMovies(source, source.length(), sink);
    if (finished && source.stillAsOpened())
        return true;
    ReportUnreadSource(path, source);
    return false;
}

void FindMoviesInExe(const QString &path, MovieSink &sink)
{
    // Found movies stay listed only once the whole source was read as it
    // was: nothing half-read is listed.
    auto *list = dynamic_cast<ListMovieSink *>(&sink);
    const qsizetype before = list ? list->listed() : 0;
    if (!ScanMoviesInFile(path, sink) && list)
        list->withdrawFrom(before);
}

void FindMoviesInExe(const QString &path, MovieList *list)
{
    if (!list)
        return;
    TempFileMovieSink sink(*list);
    FindMoviesInExe(path, sink);
}

} // namespace torvane
