#pragma once
// Internet Explorer's cache: the index (`index.dat`, read by libmsiecf)
// names each cached file's address and the folder beside it that holds
// the file. The index is the container; its members are the files of
// those folders, each with the address the index gives it (none for a
// file the index does not name), so that a folder walk that reads the
// index need not read the cache folders again.

#include "containers/ContainerBytes.h"
#include "containers/StreamingContainer.h"

#include <QStringList>

namespace torvane {

// The cache folders beside the index at `indexPath` that it names and
// that exist, by their names in that folder; empty when the file is no
// cache index or names none.
QStringList InternetExplorerCacheFolders(const QString &indexPath);

class InternetExplorerCacheContainer final : public StreamingContainer {
public:
    explicit InternetExplorerCacheContainer(ContainerBytes bytes);

    // Lists the files of the cache folders; false (lastError() says why)
    // when the index is no file of its own on disk, libmsiecf cannot read
    // it, or its folders hold no file.
    bool open();

    QString backendName() const override { return QStringLiteral("libmsiecf"); }

private:
    qsizetype readableMembers() const override { return m_files.size(); }
    bool streamMember(const ContainerMember &member, int64_t cap, MemberByteSink &sink) override;

    ContainerBytes m_bytes;
    QStringList m_files;  // by member index
};

} // namespace torvane
