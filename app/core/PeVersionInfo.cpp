/*
 * Finds the version block of a Windows executable and looks up single values in it. The first half
 * goes from the PE headers down the resource tree to the block and returns a copy of it; the
 * second half reads that block as nested nodes and follows a backslash-separated path through
 * them. Nothing is kept between calls. A value found is only a view into the block, so the block
 * must outlive it.
 */
#include "app/core/PeVersionInfo.h"

#include "common/ByteView.h"
#include "common/PeImage.h"

#include <QFile>

namespace torvane {

namespace {

constexpr quint32 kResourceDirectoryIndex = 2;
constexpr quint32 kRtVersion = 16;
constexpr quint32 kVsVersionInfoId = 1;
constexpr quint32 kHighBit = 0x80000000u;

struct ResourceImage {
    ByteView view;
    PeHeaders headers;
    quint32 resourceRva = 0;
};

std::optional<ResourceImage> ReadResourceImage(QByteArrayView image)
{
    const ByteView view(image);
    const auto headers = ReadPeHeaders(view);
    if (!headers)
        return std::nullopt;
    const auto resourceRva = PeDirectoryAddress(view, *headers, kResourceDirectoryIndex);
    // An address of 0 in the PE data directory means that the image has no resources.
    if (!resourceRva || *resourceRva == 0)
        return std::nullopt;
    return ResourceImage{view, *headers, *resourceRva};
}

// How a level of the resource tree picks its entry.
struct LevelRule {
    std::optional<quint32> id;  // the id looked for, if any
    bool firstWhenMissing;      // else take the level's first entry
};

// The OffsetToData word of the entry that `rule` picks in the directory at
// `directory` (offset from the resource base).
std::optional<quint32> PickDirectoryEntry(const ByteView &view, qint64 base, qint64 directory,
                                          const LevelRule &rule)
{
    // A resource directory has a 16-byte header that ends in two counts, followed by 8-byte
    // entries: the named ones, then those with an id.
    const auto named = view.u16(base + directory + 12);
    const auto ids = view.u16(base + directory + 14);
    if (!named || !ids)
        return std::nullopt;
    const int total = *named + *ids;
    std::optional<quint32> first;
    for (int i = 0; i < total; ++i) {
        const qint64 entry = base + directory + 16 + 8 * qint64(i);
        const auto name = view.u32(entry);
        const auto target = view.u32(entry + 4);
        if (!name || !target)
            return std::nullopt;
        if (!first)
            first = *target;
        // A set high bit marks a named entry, whose other bits are the offset of a string, so it
        // must not be compared as an id.
        if (rule.id && !(*name & kHighBit) && *name == *rule.id)
            return *target;
    }
    return rule.firstWhenMissing ? first : std::nullopt;
}

} // namespace

QByteArray FindVersionResource(QByteArrayView image)
{
    const auto pe = ReadResourceImage(image);
    if (!pe)
        return {};
    const auto resource = PeFileOffset(pe->view, pe->headers, pe->resourceRva);
    if (!resource)
        return {};
    // Offsets inside the resource tree count from this base, whereas the data entry at its end
    // holds an address in the loaded image, which needs a PeFileOffset call of its own.
    const qint64 base = resource->first;
    // Three fixed levels (type, name, language): a loop with a known depth,
    // so a directory that points at itself cannot trap the walk.
    const LevelRule rules[3] = {{kRtVersion, false}, {kVsVersionInfoId, true}, {std::nullopt, true}};
    qint64 directory = 0;
    for (int level = 0; level < 3; ++level) {
        const auto target = PickDirectoryEntry(pe->view, base, directory, rules[level]);
        if (!target)
            return {};
        const bool isDirectory = (*target & kHighBit) != 0;
        // Levels 0 and 1 must lead to another directory and level 2 to a data entry; any other
        // shape ends the search.
        if (isDirectory != (level < 2))
            return {};
        // The flag bit goes, leaving the offset: 0x80000018 becomes 0x18, 24 bytes past the base.
        directory = *target & ~kHighBit;
    }
    const auto dataRva = pe->view.u32(base + directory);
    const auto dataSize = pe->view.u32(base + directory + 4);
    if (!dataRva || !dataSize || *dataSize == 0)
        return {};
    const auto data = PeFileOffset(pe->view, pe->headers, *dataRva);
    if (!data || *dataSize > data->second || !pe->view.has(data->first, *dataSize))
        return {};
    // The copy is needed because ReadFileVersionBlock unmaps the file before it returns the block.
    return pe->view.slice(data->first, *dataSize).toByteArray();
}

QByteArray ReadFileVersionBlock(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    if (uchar *mapped = file.map(0, file.size())) {
        QByteArray block = FindVersionResource(
            QByteArrayView(reinterpret_cast<const char *>(mapped), file.size()));
        file.unmap(mapped);
        return block;
    }
    // Reached when the file cannot be mapped: the same search then runs on its bytes read into
    // memory.
    return FindVersionResource(file.readAll());
}

QString VersionValue::toText() const
{
    // An odd last byte is dropped: 5 bytes hold 2 units.
    const qsizetype units = bytes.size() / 2;
    QString result;
    result.reserve(units);
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    for (qsizetype i = 0; i < units; ++i) {
        const auto unit = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
        if (unit == 0)
            break;
        result.append(QChar(unit));
    }
    return result;
}

std::optional<quint32> VersionValue::word32(qsizetype offset) const
{
    return ByteView(bytes).u32(offset);
}

namespace {

struct VersionNode {
    qint64 start = 0;
    qint64 end = 0;  // start + wLength, clamped to the parent
    QString key;
    qint64 valueStart = 0;
    qint64 valueLength = 0;
    bool text = false;
    qint64 childrenStart = 0;
};

qint64 AlignTo4(qint64 offset)
{
    // 38 becomes 40, and 40 stays 40. Offsets count from the start of the block, so the alignment
    // does too.
    return (offset + 3) & ~qint64(3);
}

// The node at `start`, which must end by `limit`.
std::optional<VersionNode> ReadNode(const ByteView &view, qint64 start, qint64 limit)
{
    const auto length = view.u16(start);
    const auto valueLength = view.u16(start + 2);
    const auto type = view.u16(start + 4);
    // The three words read here take 6 bytes, so a shorter length is invalid. Refusing it also
    // ensures that the sibling walk in QueryVersionValue moves forward.
    if (!length || !valueLength || !type || *length < 6)
        return std::nullopt;
    VersionNode node;
    node.start = start;
    // A node that claims more than its parent holds is cut short, not refused, and the later
    // offsets are clamped to this end in turn.
    node.end = std::min(start + *length, limit);
    node.text = *type == 1;
    qint64 at = start + 6;
    for (;; at += 2) {
        if (at + 2 > node.end)
            return std::nullopt;
        const auto unit = view.u16(at);
        if (!unit)
            return std::nullopt;
        if (*unit == 0)
            break;
        node.key.append(QChar(static_cast<char16_t>(*unit)));
    }
    // The value starts at the next multiple of 4 after the key's NUL. For the 15-letter key
    // VS_VERSION_INFO in a node at 0, the NUL is at 36, the key ends at 38 and the value starts at
    // 40.
    node.valueStart = std::min(AlignTo4(at + 2), node.end);
    // Text nodes give their length in UTF-16 units, others in bytes: 5 units are 10 bytes.
    const qint64 declared = node.text ? qint64(*valueLength) * 2 : qint64(*valueLength);
    node.valueLength = std::min(declared, node.end - node.valueStart);
    node.childrenStart = std::min(AlignTo4(node.valueStart + node.valueLength), node.end);
    return node;
}

} // namespace

std::optional<VersionValue> QueryVersionValue(QByteArrayView block, QStringView subBlock)
{
    const ByteView view(block);
    auto node = ReadNode(view, 0, block.size());
    if (!node)
        return std::nullopt;
    // A lone backslash leaves no parts, so the loop is skipped and the root's own value is
    // returned.
    const auto parts = subBlock.split(u'\\', Qt::SkipEmptyParts);
    // One level per part of the path: the walk is as deep as the query, no deeper.
    for (const QStringView part : parts) {
        std::optional<VersionNode> found;
        for (qint64 child = node->childrenStart; child + 6 <= node->end;) {
            const auto candidate = ReadNode(view, child, node->end);
            // Without a readable length the next sibling cannot be located, so the search of this
            // level stops here.
            if (!candidate)
                break;
            if (candidate->key.compare(part, Qt::CaseInsensitive) == 0) {
                found = candidate;
                break;
            }
            // A node's length leaves out the padding before its next sibling, hence the rounding.
            child = AlignTo4(candidate->end);
        }
        if (!found)
            return std::nullopt;
        node = found;
    }
    return VersionValue{view.slice(node->valueStart, node->valueLength), node->text};
}

} // namespace torvane
