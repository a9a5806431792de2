#pragma once
// Where a projector keeps its movie. A Windows projector ends with the
// trailer 56 34 12 FA + the movie's 32-bit length, the movie just before it.
// A 32-bit Linux projector puts [32-bit length][56 34 12 FA] just before the
// movie, a 64-bit one [64-bit length][56 34 12 FA FF FF FF FF]. A Mac
// projector is a bundle whose movie is Contents/Resources/movie.swf.

#include "common/ByteView.h"
#include "common/WindowedReads.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace torvane {

enum class ProjectorKind { None, Windows, Linux, Mac };

struct ProjectorMovie {
    ProjectorKind kind = ProjectorKind::None;
    int64_t offset = 0;   // where the movie starts
    int64_t length = 0;   // the length the layout states
    bool operator==(const ProjectorMovie &) const = default;
};

// Layouts looked at, at most, in one run of bytes.
inline constexpr int kMaxProjectorMovies = 4096;

// The movie a Windows projector's trailer places, when a movie signature
// starts where the trailer says.
std::optional<ProjectorMovie> WindowsProjectorMovie(ByteView bytes);

// Every movie a projector layout places in `bytes` (Windows trailer, both
// Linux layouts), each with a movie signature where the layout puts it and
// its stated length within the bytes; by offset.
QList<ProjectorMovie> FindProjectorMovies(ByteView bytes, int maxMovies = kMaxProjectorMovies);

// The movie a layout places at `offset` of `bytes`, if one does: reads only
// the bytes just before it and the trailer at the end.
std::optional<ProjectorMovie> ProjectorMovieAt(ByteView bytes, int64_t offset);
std::optional<ProjectorMovie> ProjectorMovieAt(const WindowedReads &bytes, int64_t offset);

// True when a member's name is the movie of a Mac projector bundle: its
// last three parts are Contents/Resources/movie.swf (any case, either slash).
bool IsMacProjectorMovieName(const QString &memberName);

// "windows", "linux", "mac", or an empty string for None (JSON null).
QString ProjectorKindName(ProjectorKind kind);

} // namespace torvane
