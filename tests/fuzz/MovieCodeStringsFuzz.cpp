// The readers of a movie's code strings over arbitrary bytes: the first
// byte picks the movie version; the rest is read as a whole movie body, as
// one block of AVM1 actions and as one ABC file, and every string kept is
// read as a reference.

#include "movies/AbcStrings.h"
#include "movies/ActionStrings.h"
#include "movies/FileReference.h"
#include "movies/MovieCodeStrings.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace torvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // A copy of its own, so that a read past the end shows.
    const std::vector<uint8_t> bytes(data + 1, data + size);
    const ByteView view(bytes.data(), static_cast<int64_t>(bytes.size()));
    const int version = data[0];

    const MovieCodeStrings movie = ReadMovieCodeStrings(view, version);
    CodeStrings actions;
    ReadActionStrings(view, actions);
    CodeStrings abc;
    ReadAbcStrings(view, abc);
    ReferencesAmong(movie.strings);
    ReferencesAmong(actions.strings());
    ReferencesAmong(abc.strings());
    ReferencesInText(QByteArrayView(reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    return 0;
}
