#pragma once
// A range of a file handed on in pieces, each read once: for searching or
// copying bytes where they lie without holding them whole.

#include "common/ByteView.h"
#include "common/ScanBytes.h"

#include <QString>

#include <functional>

namespace torvane {

// Bytes a piece holds at most.
inline constexpr int64_t kFilePiece = int64_t{1} << 20;

// Hands `take` [range.offset, range.offset + range.length) of the file at
// `path` in order, in pieces of at most kFilePiece bytes, until it returns
// false. False when the file cannot be opened or read there, or ends
// before the range does, with why in `error` when one is given; true
// when every piece was handed on or `take` wanted no more.
bool ReadFilePieces(const QString &path, const ByteRange &range, const std::function<bool(ByteView)> &take,
                    QString *error = nullptr);

} // namespace torvane
