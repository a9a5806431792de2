// The version-block reader over arbitrary bytes: as a whole image, and the
// bytes as a VS_VERSIONINFO block with the three queries the tool makes.

#include "app/core/PeVersionInfo.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray block = torvane::FindVersionResource(bytes);
    for (const QByteArrayView candidate : {QByteArrayView(block), bytes}) {
        for (const char16_t *query : {u"\\", u"\\VarFileInfo\\Translation",
                                      u"\\StringFileInfo\\040904b0\\PrivateBuild"}) {
            if (const auto value = torvane::QueryVersionValue(candidate, query)) {
                (void)value->toText();
                (void)value->word32(16);
            }
        }
    }
    return 0;
}
