#pragma once
// The top-level records of a PowerPoint 97-2003 "PowerPoint Document"
// stream: headers of 8 bytes (version and instance, type, length) one after
// another to the stream's end. Embedded objects are kept in ExOleObjStg
// records, zlib-compressed when their instance is 1.

#include "containers/ArchivePart.h"

#include <QList>

#include <cstdint>
#include <optional>

namespace torvane {

inline constexpr uint16_t kPptUserEditAtom = 0x0FF5;
inline constexpr uint16_t kPptExOleObjStg = 0x1011;
// The range of record types PowerPoint writes.
inline constexpr uint16_t kPptFirstRecordType = 0x03E8;
inline constexpr uint16_t kPptLastRecordType = 0x2EFF;
// Top-level records of one stream, at most: a real one has a few hundred.
inline constexpr int kMaxPptTopLevelRecords = 100000;

// Whether `bytes` (a ByteView or WindowedReads) is such a stream: a
// container record first, every header's type in range, the lengths
// ending exactly at the end, and the UserEditAtom every saved document has.
template <class Bytes>
bool IsPowerPointDocumentStream(const Bytes &bytes);

struct PptCompressedObject {
    int64_t offset = 0;            // the zlib data in the stream
    int64_t length = 0;
    int64_t decompressedSize = 0;  // as the record states it
};

// The compressed ExOleObjStg records of the stream in `part`, at most
// `maxObjects`; nothing when the part cannot be read.
std::optional<QList<PptCompressedObject>> FindPptCompressedObjects(const ArchivePart &part, int maxObjects);

} // namespace torvane
