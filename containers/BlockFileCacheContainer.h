#pragma once
// Chromium's older cache, the block-file cache: the `index` is the
// container, its members the bodies of the entries (in the block files
// `data_N` beside it or in external files `f_XXXXXX`), each named by its
// key's address and decoded by its Content-Encoding; then the external
// files no entry names, as they are. A folder walk that reads the index
// need not read those files again.

#include "containers/BlockFileCacheFiles.h"
#include "containers/BlockFileCacheLayout.h"
#include "containers/StreamingContainer.h"
#include "containers/ContainerBytes.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace torvane {

// The files beside the index at `indexPath` that its container reads (the
// block files and the external files), by name; empty when the file is no
// block-file cache's index.
QStringList ChromiumBlockFileCacheFiles(const QString &indexPath);

class BlockFileCacheContainer final : public StreamingContainer {
public:
    // The index at the start of `bytes`, a file of its own on disk.
    explicit BlockFileCacheContainer(ContainerBytes bytes);
    // A cache's files as they are given (in memory, for one).
    explicit BlockFileCacheContainer(std::unique_ptr<BlockFileCacheFiles> files);

    // Lists the bodies; false (lastError() says why) when the index is no
    // file of its own, the files make no cache or hold no body. A walk
    // that a bound stopped lists what it found, lastError() says so.
    bool open();

    QString backendName() const override { return QStringLiteral("block-file cache reader"); }
    std::optional<MemberFile> unpackedFile(const ContainerMember &member, int64_t maxSize) override;

private:
    struct Body {
        CacheStreamPlace place;
        QByteArray contentEncoding;
    };
    const Body *bodyOf(const ContainerMember &member) const;
    qsizetype readableMembers() const override { return static_cast<qsizetype>(m_bodies.size()); }
    bool streamMember(const ContainerMember &member, int64_t cap, MemberByteSink &sink) override;

    std::optional<ContainerBytes> m_bytes;
    std::unique_ptr<BlockFileCacheFiles> m_files;
    std::vector<Body> m_bodies;  // by member index
};

} // namespace torvane
