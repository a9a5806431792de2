#pragma once
// Writes the documents that embed objects: RTF with an \objdata
// destination, the OLE 1 object inside it, and the "PowerPoint Document"
// stream of a .ppt with zlib-compressed ExOleObjStg records.

#include <QByteArray>
#include <QList>

#include <cstdint>

namespace torvane::test {

// An embedded OLE 1 object of `className` whose native data is `native`
// (`statedSize` in its header, when not -1: a lie).
QByteArray Ole1EmbeddedObject(const QByteArray &className, const QByteArray &native, int64_t statedSize = -1);

// An RTF document with `objectData` embedded: hex digits in lines of 128,
// or, with `asBin`, one \bin run of the raw bytes.
QByteArray RtfWithObject(const QByteArray &className, const QByteArray &objectData, bool asBin = false);

// A PowerPoint Document stream: a document container, one compressed
// ExOleObjStg record per object (`statedSizes` for lies, when given) and a
// UserEditAtom.
QByteArray PowerPointDocumentStream(const QList<QByteArray> &objects, const QList<uint32_t> &statedSizes = {});

} // namespace torvane::test
