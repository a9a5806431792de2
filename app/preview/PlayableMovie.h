#pragma once
// What the player is handed for a movie file: Scaleform movies are told
// apart (Ruffle cannot play them), and a header that lies about the
// movie's length is corrected on a copy, as the Flash Player ignores it.

#include <QByteArray>

namespace torvane::preview {

struct PlayableMovie {
    QByteArray bytes;
    bool scaleform = false;  // "GFX" or "CFX": not for Ruffle
};

// `headerLies` asks for the length correction, which decodes the whole
// movie once more; without it the bytes are played as they are.
PlayableMovie PlayableMovieOf(QByteArray bytes, bool headerLies);

} // namespace torvane::preview
