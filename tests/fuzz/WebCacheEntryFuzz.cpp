// Arbitrary bytes as a Firefox and a Chromium cache entry: the layout
// reads, the key's address, the check at the start and end, and the body
// decoded by whatever Content-Encoding the response head names, all under
// a cap the decoders must keep.

#include "containers/CacheEntryContainer.h"
#include "containers/CacheEntryLayout.h"
#include "containers/ContainerFinder.h"
#include "containers/CollectedMember.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

using namespace torvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    constexpr int64_t kCap = int64_t{1} << 20;
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const ByteView view{QByteArrayView(bytes)};
    for (const auto &layout : {ReadFirefoxCacheEntry(view), ReadChromiumSimpleCacheEntry(view)}) {
        if (layout && (layout->bodyOffset < 0 || layout->bodyLength < 0
                       || layout->bodyOffset + layout->bodyLength > view.size() || layout->url.isEmpty()))
            __builtin_trap();
    }
    FindContainers(view);
    for (const ContainerFormat format : {ContainerFormat::FirefoxCacheEntry, ContainerFormat::ChromiumSimpleCacheEntry}) {
        CacheEntryContainer entry(format, ContainerBytes::InMemory(bytes, 0, bytes.size()));
        if (!entry.open())
            continue;
        const std::optional<QByteArray> body = CollectMember(entry, entry.members().first(), kCap);
        if (body && body->size() > kCap)
            __builtin_trap();
    }
    return 0;
}
