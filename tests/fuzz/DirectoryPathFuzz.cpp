// Arbitrary text as a destination folder in both path styles: the syntax
// rules, and the folder levels that creation walks through.

#include "output/DirectoryPath.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

using namespace torvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Two bytes per character, so every UTF-16 unit (lone surrogates too)
    // can be reached; and the bytes as UTF-8, as typed paths arrive.
    std::u16string units(size / 2, u'\0');
    std::memcpy(units.data(), data, units.size() * 2);
    const QString wide = QString::fromStdU16String(units);
    const QString utf8 = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QString &path : {wide, utf8}) {
        for (PathStyle style : {PathStyle::Windows, PathStyle::Posix}) {
            if (!IsValidDirectoryPath(path, style))
                continue;
            const QStringList levels = DirectoryTreeLevels(path, style);
            if (levels.isEmpty())
                __builtin_trap();  // a valid path has at least one level
            for (qsizetype i = 0; i < levels.size(); ++i) {
                if (!path.startsWith(levels[i]))
                    __builtin_trap();  // every level is a prefix of the path
                if (i > 0 && levels[i].size() <= levels[i - 1].size())
                    __builtin_trap();  // each level is longer than the one before
            }
        }
    }
    return 0;
}
