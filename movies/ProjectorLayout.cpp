/*
 * Finds movies by the length fields and markers that projectors store beside them. WindowsMovie
 * and LinuxLayoutAt each turn a marker into an offset and a length, and Placed accepts the pair
 * only if the range fits and a movie signature starts there. FindProjectorMovies scans all the
 * bytes for markers, while MovieAt works backwards from a known offset. The helpers are templates
 * so that whole views and windowed reads follow the same rules.
 */
#include "movies/ProjectorLayout.h"

#include <algorithm>
#include <cstring>

namespace torvane {

namespace {

constexpr uint32_t kProjectorMagic = 0xFA123456u;  // 56 34 12 FA as stored
constexpr int64_t kWindowsTrailerSize = 8;
constexpr int64_t kMinMovieLength = 8;              // the SWF file header

template <class Bytes>
bool MovieSignatureAt(const Bytes &bytes, int64_t offset)
{
    const auto first = bytes.u8(offset);
    const auto second = bytes.u8(offset + 1);
    const auto third = bytes.u8(offset + 2);
    if (!first || !second || !third)
        return false;
    // Setting bit 0x20 folds upper case onto lower: 'F' (0x46) becomes 'f' (0x66).
    const char kind = static_cast<char>(*first | 0x20);
    return (kind == 'f' || kind == 'c' || kind == 'z') && (*second | 0x20) == 'w' && (*third | 0x20) == 's';
}

template <class Bytes>
std::optional<ProjectorMovie> Placed(const Bytes &bytes, ProjectorKind kind, int64_t offset, uint64_t length)
{
    // The length is compared unsigned before any cast: a 64-bit length with its top bit set would
    // otherwise turn negative.
    if (offset < 0 || length < kMinMovieLength || length > static_cast<uint64_t>(bytes.size())
        || !bytes.has(offset, static_cast<int64_t>(length)) || !MovieSignatureAt(bytes, offset))
        return std::nullopt;
    return ProjectorMovie{kind, offset, static_cast<int64_t>(length)};
}

// The Linux layout whose marker 56 34 12 FA starts at `at`: a 64-bit one
// when FF FF FF FF follows it, else a 32-bit one.
template <class Bytes>
std::optional<ProjectorMovie> LinuxLayoutAt(const Bytes &bytes, int64_t at)
{
    if (bytes.u32(at) != kProjectorMagic)
        return std::nullopt;
    // FF cannot begin a movie signature, so this run tells the layouts apart. With the marker at
    // 100, a 64-bit length fills 92 to 99 and the movie starts at 108; a 32-bit length fills 96 to
    // 99 and the movie starts at 104.
    if (bytes.u32(at + 4) == 0xFFFFFFFFu) {
        if (const auto length = bytes.u64(at - 8))
            return Placed(bytes, ProjectorKind::Linux, at + 8, *length);
        return std::nullopt;
    }
    if (const auto length = bytes.u32(at - 4))
        return Placed(bytes, ProjectorKind::Linux, at + 4, *length);
    return std::nullopt;
}

template <class Bytes>
std::optional<ProjectorMovie> WindowsMovie(const Bytes &bytes)
{
    const int64_t trailer = bytes.size() - kWindowsTrailerSize;
    const auto magic = bytes.u32(trailer);
    const auto length = bytes.u32(trailer + 4);
    if (trailer < 0 || magic != kProjectorMagic || !length)
        return std::nullopt;
    // In 1000 bytes the trailer is at 992, so a length of 300 places the movie at 692. A length
    // above 992 gives a negative offset, which Placed turns away.
    return Placed(bytes, ProjectorKind::Windows, trailer - int64_t{*length}, *length);
}

template <class Bytes>
std::optional<ProjectorMovie> MovieAt(const Bytes &bytes, int64_t offset)
{
    if (const auto windows = WindowsMovie(bytes); windows && windows->offset == offset)
        return windows;
    // A 32-bit marker lies 4 bytes before the movie, a 64-bit one 8. The offset is compared again
    // because a marker found at offset - 8 without the FF run places its movie at offset - 4
    // instead.
    for (const int64_t marker : {offset - 4, offset - 8}) {
        if (const auto layout = LinuxLayoutAt(bytes, marker); layout && layout->offset == offset)
            return layout;
    }
    return std::nullopt;
}

} // namespace

std::optional<ProjectorMovie> ProjectorMovieAt(ByteView bytes, int64_t offset)
{
    return MovieAt(bytes, offset);
}

std::optional<ProjectorMovie> ProjectorMovieAt(const WindowedReads &bytes, int64_t offset)
{
    return MovieAt(bytes, offset);
}

std::optional<ProjectorMovie> WindowsProjectorMovie(ByteView bytes)
{
    return WindowsMovie(bytes);
}

QList<ProjectorMovie> FindProjectorMovies(ByteView bytes, int maxMovies)
{
    QList<ProjectorMovie> movies;
    if (const auto windows = WindowsProjectorMovie(bytes))
        movies.push_back(*windows);
    const uint8_t *data = bytes.data();
    const int64_t size = bytes.size();
    static constexpr uint8_t kMagicBytes[4] = {0x56, 0x34, 0x12, 0xFA};
    // Starts at 4 because even the shorter Linux layout needs a 4-byte length before its marker.
    // The Windows trailer's marker is met here too but adds no second entry: fewer than 8 bytes
    // follow it, too few for a movie.
    for (int64_t at = 4; at + 4 <= size && movies.size() < maxMovies;) {
        const void *hit = std::memchr(data + at, kMagicBytes[0], static_cast<size_t>(size - at));
        if (!hit)
            break;
        at = static_cast<const uint8_t *>(hit) - data;
        if (at + 4 > size)
            break;
        if (std::memcmp(data + at, kMagicBytes, 4) == 0) {
            if (const auto movie = LinuxLayoutAt(bytes, at))
                movies.push_back(*movie);
        }
        ++at;
    }
    // The Windows movie was added first, wherever it lies, so the list is not yet in offset order.
    std::sort(movies.begin(), movies.end(),
              [](const ProjectorMovie &a, const ProjectorMovie &b) { return a.offset < b.offset; });
    return movies;
}

bool IsMacProjectorMovieName(const QString &memberName)
{
    QString name = memberName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Keeps the index n - 3 below from going negative.
    if (parts.size() < 3)
        return false;
    const qsizetype n = parts.size();
    return parts[n - 3].compare(QLatin1String("Contents"), Qt::CaseInsensitive) == 0
           && parts[n - 2].compare(QLatin1String("Resources"), Qt::CaseInsensitive) == 0
           && parts[n - 1].compare(QLatin1String("movie.swf"), Qt::CaseInsensitive) == 0;
}

QString ProjectorKindName(ProjectorKind kind)
{
    switch (kind) {
    case ProjectorKind::Windows: return QStringLiteral("windows");
    case ProjectorKind::Linux: return QStringLiteral("linux");
    case ProjectorKind::Mac: return QStringLiteral("mac");
    case ProjectorKind::None: break;
    }
    return {};
}

} // namespace torvane
