#pragma once
// The objects embedded in an RTF document: each \objdata destination's
// bytes, written as hex digits (and \bin runs of raw bytes), hold an OLE 1
// object, whose native data (a file, or the compound file of an OLE 2
// object) is what the document embeds.

#include "common/ByteView.h"
#include "containers/ArchivePart.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

namespace torvane {

struct RtfObject {
    int64_t begin = 0;          // the destination's text after "\objdata", in the document
    int64_t end = 0;            // its closing brace
    QString className;          // the OLE 1 object's class; empty when it has no OLE 1 header
    int64_t nativeOffset = 0;   // where the native data starts in the decoded bytes
    int64_t nativeSize = -1;    // its declared length; -1 for all decoded bytes
};

struct RtfObjects {
    QList<RtfObject> objects;
    bool cut = false;  // more than `maxObjects`
    IoResult result;   // a read that failed ends the list there
};

// The objects of the document in `part`, at most `maxObjects`.
RtfObjects FindRtfObjects(const ArchivePart &part, int maxObjects);

// Decodes `object`'s native data from `part` and hands it to `take` in
// pieces, at most `maxBytes` of it; false when more would follow (the
// object is over the limit) or the part cannot be read. `take` returns
// false to stop early, which counts as success.
struct RtfDecodeResult {
    bool ok = true;
    bool overLimit = false;
    IoResult result;
};
RtfDecodeResult DecodeRtfObject(const ArchivePart &part, const RtfObject &object, int64_t maxBytes,
                                const std::function<bool(ByteView)> &take);

} // namespace torvane
