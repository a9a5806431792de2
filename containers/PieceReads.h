#pragma once
// The bounded reads of ByteView over a few pieces of a larger run of bytes
// (its head and its tail): a check written for ByteView reads a file's
// headers and trailers without the bytes between them.

#include "common/ByteView.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <optional>

namespace torvane {

class PieceReads {
public:
    explicit PieceReads(int64_t size) : m_size(size) {}

    // The bytes at `offset` of the whole run.
    void add(int64_t offset, QByteArray bytes) { m_pieces.push_back({offset, std::move(bytes)}); }

    int64_t size() const { return m_size; }
    // [offset, offset + length) when one piece holds all of it; else empty.
    ByteView range(int64_t offset, int64_t length) const
    {
        for (const Piece &piece : m_pieces) {
            const ByteView view(QByteArrayView(piece.bytes));
            if (offset >= piece.offset && view.has(offset - piece.offset, length))
                return view.range(offset - piece.offset, length);
        }
        return ByteView();
    }
    std::optional<uint8_t> u8(int64_t offset) const { return range(offset, 1).u8(0); }
    std::optional<uint16_t> u16(int64_t offset) const { return range(offset, 2).u16(0); }
    std::optional<uint32_t> u32(int64_t offset) const { return range(offset, 4).u32(0); }
    std::optional<uint64_t> u64(int64_t offset) const { return range(offset, 8).u64(0); }

private:
    struct Piece {
        int64_t offset;
        QByteArray bytes;
    };
    int64_t m_size;
    QList<Piece> m_pieces;
};

} // namespace torvane
