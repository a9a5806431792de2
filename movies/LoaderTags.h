#pragma once
// What makes a movie a loader: the DefineBinaryData tags that may hold a
// packed movie, and whether its code names Loader.loadBytes.

#include "movies/MovieRecord.h"

#include <QList>

#include <cstdint>

namespace torvane {

// One DefineBinaryData payload: its character id and where its data lie
// in the movie's body (the bytes after the 8-byte file header).
struct BinaryPayload {
    uint16_t id = 0;
    int64_t offset = 0;
    int64_t length = 0;
};

struct LoaderTags {
    QList<BinaryPayload> payloads;
    // "loadBytes" appears in a DoABC, DoAction or DoInitAction tag.
    bool names_load_bytes = false;
    // Tag headers read: the walk's cost.
    int64_t tags_walked = 0;
};

// Walks the tags of `body` (`available` bytes, the movie's facts in
// `info`) as far as they hold together, collecting the payloads of at
// least `smallest` bytes.
LoaderTags ReadLoaderTags(const uint8_t *body, int64_t available, const swf_headinf &info, int64_t smallest);

} // namespace torvane
