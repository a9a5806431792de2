#pragma once
// Where the bytes of a container member lie while the walk visits it: in
// memory, or at a range of a file. Read in stretches either way, so that no
// member is held whole to be looked at.

#include "common/ByteView.h"
#include "common/FilePieces.h"
#include "common/ScanBytes.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace torvane {

// Bytes handed on at once, as a member that lies in a file is read.
inline constexpr int64_t kVisitStretch = kFilePiece;

struct VisitedMember {
    ByteView memory;   // the bytes, when held; valid during the visit only
    QString path;      // else the file they lie in, which may go after the visit
    ByteRange range{0, 0};
    bool lasting = false;  // the file outlives the walk: it is the source itself

    static VisitedMember InMemory(ByteView bytes)
    {
        VisitedMember member;
        member.memory = bytes;
        return member;
    }
    static VisitedMember InFile(const QString &path, const ByteRange &range, bool lasting)
    {
        VisitedMember member;
        member.path = path;
        member.range = range;
        member.lasting = lasting;
        return member;
    }

    bool inFile() const { return !path.isEmpty(); }
    int64_t length() const { return inFile() ? range.length : memory.size(); }
    // Hands the bytes to `take` in order, in stretches of at most
    // kVisitStretch bytes, until it returns false; false when the file
    // cannot be read there whole.
    bool read(const std::function<bool(ByteView)> &take) const;
};

} // namespace torvane
