// Arbitrary bytes read for projector layouts: every movie placed must lie
// inside the bytes, start with a movie signature, and come in offset order.

#include "movies/ProjectorLayout.h"

#include <QByteArrayView>

#include <cctype>
#include <cstddef>
#include <cstdint>

using namespace torvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const ByteView view(data, static_cast<int64_t>(size));
    int64_t previous = 0;
    for (const ProjectorMovie &movie : FindProjectorMovies(view)) {
        if (movie.kind == ProjectorKind::None || movie.offset < previous || !view.has(movie.offset, movie.length)
            || movie.length < 8 || std::tolower(data[movie.offset + 1]) != 'w')
            __builtin_trap();
        previous = movie.offset;
    }
    return 0;
}
