#pragma once
// The listing's parts for a movie's identity, the files it needs and the
// copy it repeats.

#include "cli/MovieNotes.h"
#include "movies/MovieRecord.h"

#include <QJsonObject>
#include <QString>

namespace torvane::cli {

// Adds "sha256", "sha1", "md5", "crc32" and "body_sha256" when known,
// "needs" always, and "duplicate_of" (null for a first copy) when
// `unique`. Each needed file is {"ref", "found": true, "inside": [...]}
// for a container member, {"ref", "found": true, "path"} on disk,
// {"ref", "found": false}, or {"ref", "remote": true}.
void AddMovieNotes(QJsonObject &entry, const embed_headinf &movie, const MovieNotes &notes, bool unique);

// "needs 3 files, 1 missing" for the plain list; empty when it needs none.
QString NeedsCountText(const MovieNeeds &needs);

} // namespace torvane::cli
