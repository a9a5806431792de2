// Arbitrary text as the address a movie was served from: the levels
// extract --by-url makes under the destination.

#include "output/UrlPlacement.h"

#include <cstddef>
#include <cstdint>

using namespace torvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString url = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QStringList> levels = UrlPlacement(url, QStringLiteral("movie[0].swf"));
    if (!levels)
        return 0;
    if (levels->size() < 2 || levels->size() > kMaxUrlLevels)
        __builtin_trap();  // a host and a file name, and no deeper than allowed
    for (const QString &level : *levels) {
        if (level.isEmpty() || level == u"." || level == u".." || level.contains(u'/') || level.contains(u'\0'))
            __builtin_trap();  // each level stays a single name inside the destination
        if (level.toUtf8().size() > kMaxUrlLevelBytes)
            __builtin_trap();
    }
    UrlPlacements placements;
    if (placements.place(*levels) != *levels || placements.place(*levels) == *levels)
        __builtin_trap();  // the first keeps its name, a repeat never does
    return 0;
}
