// Arbitrary bytes as an executable image: the PE walk to the version
// resource and the settings key name built from it; and the same bytes as a
// version block on their own, so the block parser is reached directly.

#include "app/core/PeVersionInfo.h"
#include "app/core/ProfileName.h"

#include <cstddef>
#include <cstdint>

using namespace torvane;

namespace {

void QueryEverything(const QByteArray &block)
{
    ProfileNameFromVersionBlock(block);
    for (const char16_t *query : {u"\\", u"\\VarFileInfo\\Translation", u"\\StringFileInfo\\040904b0\\PrivateBuild",
                                  u"\\StringFileInfo", u"\\\\", u""}) {
        if (const auto value = QueryVersionValue(block, QStringView(query))) {
            const char *first = value->bytes.data();
            if (!value->bytes.isEmpty()
                && (first < block.constData() || first + value->bytes.size() > block.constData() + block.size()))
                __builtin_trap();  // a value lies inside its block
            value->toText();
            value->word32(0);
            value->word32(16);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray image(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray block = FindVersionResource(image);
    if (block.size() > image.size())
        __builtin_trap();
    QueryEverything(block);
    QueryEverything(image);
    return 0;
}
