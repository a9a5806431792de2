/*
 * Recognises web cache files and PDFs by fixed fields and adds a spot covering the whole input,
 * from 0 to its size, for each match. The start and end checks are separate templates that work on
 * bytes in memory or on windowed reads.
 */
#include "containers/WebCacheChecks.h"

#include "common/WindowedReads.h"
#include "containers/BlockFileCacheLayout.h"
#include "containers/CacheEntryLayout.h"
#include "containers/HeaderFields.h"

namespace torvane {

bool EnclosesItsContent(ContainerFormat format)
{
    switch (format) {
    case ContainerFormat::Pdf:
    case ContainerFormat::FirefoxCacheEntry:
    case ContainerFormat::ChromiumSimpleCacheEntry:
    case ContainerFormat::InternetExplorerCache:
    case ContainerFormat::ChromiumBlockFileCache:
        return true;
    default:
        return false;
    }
}

template <class Bytes>
void CheckWebCacheAtStart(const Bytes &b, SpotList &spots)
{
    // The cheap comparison of the first eight bytes comes first, so the entry is parsed only when
    // they match.
    if (b.u64(0) == kChromiumSimpleInitialMagic && ReadChromiumSimpleCacheEntry(b))
        spots.add(ContainerFormat::ChromiumSimpleCacheEntry, 0, b.size());
    // "%PDF-1.4": the version's first digit follows.
    const auto digit = b.u8(5);
    // The digit is empty when the input is too short, and "%PDF-0" is refused because the version
    // must start with 1 to 9.
    if (BytesAt(b, 0, "%PDF-") && digit && *digit >= '1' && *digit <= '9')
        spots.add(ContainerFormat::Pdf, 0, b.size());
    if (BytesAt(b, 0, "Client UrlCache MMF Ver "))
        spots.add(ContainerFormat::InternetExplorerCache, 0, b.size());
    if (IsBlockFileIndexStart(b))
        spots.add(ContainerFormat::ChromiumBlockFileCache, 0, b.size());
}

template <class Bytes>
void CheckWebCacheAtEnd(const Bytes &b, SpotList &spots)
{
    // There is no leading magic to compare here, so the entry reader alone decides.
    if (ReadFirefoxCacheEntry(b))
        spots.add(ContainerFormat::FirefoxCacheEntry, 0, b.size());
}

// The template bodies are visible only in this source file, so each byte type callers use needs
// its instantiations here; without them linking fails.
template void CheckWebCacheAtStart(const ByteView &, SpotList &);
template void CheckWebCacheAtStart(const WindowedReads &, SpotList &);
template void CheckWebCacheAtEnd(const ByteView &, SpotList &);
template void CheckWebCacheAtEnd(const WindowedReads &, SpotList &);

} // namespace torvane
