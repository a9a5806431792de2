#include "containers/RarSignatureCheck.h"

#include "common/WindowedReads.h"
#include "containers/HeaderFields.h"

#include <optional>
#include <utility>

namespace torvane {

namespace {

// Most RAR blocks walked to find where an archive ends.
constexpr int kMaxRarBlocks = 1 << 18;

// Where a RAR 1.5-4.x archive's chain of blocks ends: after its end block,
// or after the last block that holds together.
template <class Bytes>
int64_t Rar4End(const Bytes &b, int64_t block)
{
    for (int i = 0; i < kMaxRarBlocks; ++i) {
        const auto type = b.u8(block + 2);
        const auto flags = b.u16(block + 3);
        const auto size = b.u16(block + 5);
        if (!type || !flags || !size || *size < 7 || *type < 0x72 || *type > 0x7B)
            break;
        int64_t data = 0;
        if (*flags & 0x8000) {
            const auto add = b.u32(block + 7);
            if (!add)
                break;
            data = *add;
            if (*type == 0x74 && (*flags & 0x100)) {
                const auto high = b.u32(block + 32);
                if (!high)
                    break;
                data += int64_t{*high} << 32;
            }
        }
        if (!b.has(block, *size + data))
            break;
        block += *size + data;
        if (*type == 0x7B)
            break;
    }
    return block;
}

// A RAR 5 variable-length integer at `at`; its value and byte count.
template <class Bytes>
std::optional<std::pair<uint64_t, int>> Rar5Number(const Bytes &b, int64_t at)
{
    uint64_t value = 0;
    for (int i = 0; i < 10; ++i) {
        const auto byte = b.u8(at + i);
        if (!byte)
            return std::nullopt;
        value |= uint64_t{*byte & 0x7Fu} << (7 * i);
        if (!(*byte & 0x80))
            return std::make_pair(value, i + 1);
    }
    return std::nullopt;
}

// The end of the RAR 5 block at `block` (CRC32, size, type, flags, extra
// and data sizes), when its header's CRC holds.
template <class Bytes>
std::optional<std::pair<int64_t, uint64_t>> Rar5Block(const Bytes &b, int64_t block)
{
    const auto crc = b.u32(block);
    const auto size = Rar5Number(b, block + 4);
    if (!crc || !size || size->first == 0 || size->first > (1u << 21))
        return std::nullopt;
    const int64_t header = block + 4 + size->second;
    const int64_t headerEnd = header + static_cast<int64_t>(size->first);
    if (!b.has(block + 4, size->second + static_cast<int64_t>(size->first))
        || Crc32Of(b, block + 4, size->second + static_cast<int64_t>(size->first)) != *crc)
        return std::nullopt;
    const auto type = Rar5Number(b, header);
    if (!type)
        return std::nullopt;
    const auto flags = Rar5Number(b, header + type->second);
    if (!flags)
        return std::nullopt;
    int64_t field = header + type->second + flags->second;
    uint64_t data = 0;
    if (flags->first & 1) {  // extra area size
        const auto extra = Rar5Number(b, field);
        if (!extra)
            return std::nullopt;
        field += extra->second;
    }
    if (flags->first & 2) {  // data size
        const auto dataSize = Rar5Number(b, field);
        if (!dataSize || dataSize->first > static_cast<uint64_t>(b.size()))
            return std::nullopt;
        data = dataSize->first;
    }
    const int64_t end = headerEnd + static_cast<int64_t>(data);
    if (end > b.size())
        return std::nullopt;
    return std::make_pair(end, type->first);
}


} // namespace

template <class Bytes>
void CheckRar(const Bytes &b, int64_t at, SpotList &spots)
{
    if (b.u8(at + 6) == 0) {
        // RAR 1.5-4.x: the main header (type 0x73) with its CRC16.
        const auto crc = b.u16(at + 7);
        const auto type = b.u8(at + 9);
        const auto size = b.u16(at + 12);
        if (!crc || !type || *type != 0x73 || !size || *size < 13 || !b.has(at + 7, *size))
            return;
        const auto headerCrc = Crc32Of(b, at + 9, *size - 2);
        if (!headerCrc || (*headerCrc & 0xFFFF) != *crc)
            return;
        spots.add(ContainerFormat::Rar4, at, Rar4End(b, at + 7) - at);
    } else if (b.u8(at + 6) == 1 && b.u8(at + 7) == 0) {
        // RAR 5: the main header (type 1) first, its CRC32 holding.
        const auto main = Rar5Block(b, at + 8);
        if (!main || main->second != 1)
            return;
        int64_t end = main->first;
        constexpr uint64_t kEndOfArchive = 5;
        for (int i = 0; i < kMaxRarBlocks; ++i) {
            const auto block = Rar5Block(b, end);
            if (!block)
                break;
            end = block->first;
            if (block->second == kEndOfArchive)
                break;
        }
        spots.add(ContainerFormat::Rar5, at, end - at);
    }
}

template void CheckRar(const ByteView &, int64_t, SpotList &);
template void CheckRar(const WindowedReads &, int64_t, SpotList &);

} // namespace torvane
