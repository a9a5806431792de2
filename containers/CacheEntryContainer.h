#pragma once
// One browser cache entry (Firefox cache2, Chromium simple cache) as a
// container of one member: its body, decoded by its Content-Encoding piece
// by piece, named by the key's address.

#include "containers/ArchivePart.h"
#include "containers/CacheEntryLayout.h"
#include "containers/ContainerBytes.h"
#include "containers/ContainerFormat.h"
#include "containers/StreamingContainer.h"

#include <QByteArray>

namespace torvane {

class CacheEntryContainer final : public StreamingContainer {
public:
    // `format`: FirefoxCacheEntry or ChromiumSimpleCacheEntry.
    CacheEntryContainer(ContainerFormat format, ContainerBytes bytes);

    // Reads the entry's fields; false (lastError() says why) when they do
    // not make an entry of the format.
    bool open();

    QString backendName() const override { return QStringLiteral("cache entry reader"); }

private:
    qsizetype readableMembers() const override { return 1; }
    bool streamMember(const ContainerMember &member, int64_t cap, MemberByteSink &sink) override;

    ContainerFormat m_format;
    ContainerBytes m_bytes;
    ArchivePart m_part;
    CacheEntryLayout m_layout;
    QByteArray m_contentEncoding;
};

} // namespace torvane
