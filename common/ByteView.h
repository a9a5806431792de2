#pragma once
// Bounded little-endian reads over bytes we did not write: every read
// answers nothing when any of its bytes lies outside the view, and no range
// check can overflow.

#include <QByteArrayView>

#include <cstdint>
#include <optional>

namespace torvane {

class ByteView {
public:
    ByteView() = default;
    explicit ByteView(QByteArrayView bytes) : m_bytes(bytes) {}
    ByteView(const uint8_t *data, int64_t length)
        : m_bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(length))
    {
    }

    int64_t size() const { return m_bytes.size(); }
    const uint8_t *data() const { return reinterpret_cast<const uint8_t *>(m_bytes.data()); }

    // True when [offset, offset + length) lies inside the view.
    bool has(int64_t offset, int64_t length) const
    {
        return offset >= 0 && length >= 0 && offset <= m_bytes.size()
               && length <= m_bytes.size() - offset;
    }
    std::optional<uint8_t> u8(int64_t offset) const
    {
        if (!has(offset, 1))
            return std::nullopt;
        return data()[offset];
    }
    std::optional<uint16_t> u16(int64_t offset) const { return little<uint16_t>(offset); }
    std::optional<uint32_t> u32(int64_t offset) const { return little<uint32_t>(offset); }
    std::optional<uint64_t> u64(int64_t offset) const { return little<uint64_t>(offset); }
    // The bytes [offset, offset + length) as a view of their own, or an
    // empty one when they do not all lie inside this one.
    ByteView range(int64_t offset, int64_t length) const
    {
        return has(offset, length) ? ByteView(data() + offset, length) : ByteView();
    }
    // The bytes [offset, offset + length); call only after has() said yes.
    QByteArrayView slice(int64_t offset, int64_t length) const
    {
        return m_bytes.sliced(static_cast<qsizetype>(offset), static_cast<qsizetype>(length));
    }

private:
    template <typename T>
    std::optional<T> little(int64_t offset) const
    {
        if (!has(offset, sizeof(T)))
            return std::nullopt;
        T value = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            value |= static_cast<T>(static_cast<T>(data()[offset + static_cast<int64_t>(i)]) << (8 * i));
        return value;
    }

    QByteArrayView m_bytes;
};

} // namespace torvane
