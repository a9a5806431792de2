#include "app/preview/PlayableMovie.h"

#include "movies/LyingLzmaHeader.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace torvane::preview {
namespace {

// More than any movie Ruffle could play; the copy is made in memory.
constexpr int64_t kMostCorrectedBytes = 512LL * 1024 * 1024;

bool IsScaleform(const QByteArray &bytes)
{
    return bytes.startsWith("GFX") || bytes.startsWith("CFX");
}

} // namespace

PlayableMovie PlayableMovieOf(QByteArray bytes, bool headerLies)
{
    PlayableMovie movie;
    movie.scaleform = IsScaleform(bytes);
    if (headerLies && !movie.scaleform) {
        const auto *begin = reinterpret_cast<const uint8_t *>(bytes.constData());
        int64_t produced = 0;
        // The file holds the movie's exact bytes: its data end where it does.
        const std::optional<CorrectedLzmaMovie> corrected =
            CorrectLzmaHeader(begin, begin + bytes.size(), LzmaDataEnd::AtBytesEnd, kMostCorrectedBytes, produced);
        if (corrected) {
            movie.bytes = QByteArray(reinterpret_cast<const char *>(corrected->movie.data()),
                                     static_cast<qsizetype>(corrected->movie.size()));
            return movie;
        }
    }
    movie.bytes = std::move(bytes);
    return movie;
}

} // namespace torvane::preview
