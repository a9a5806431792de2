#pragma once
// Internet Explorer's cache index (index.dat, format 5.2): the header with
// its cache folder table, the allocation bitmap, one hash table and one URL
// record per cached file, as libmsiecf reads them.

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace torvane::test {

struct IeCachedFile {
    QByteArray url;
    int folder = 0;        // index into the folder names
    QByteArray fileName;   // as stored in the folder: "orbit[1].swf"
};

// `folders`: the cache folder names, eight letters each.
QByteArray IeCacheIndex(const QStringList &folders, const QList<IeCachedFile> &files);

} // namespace torvane::test
