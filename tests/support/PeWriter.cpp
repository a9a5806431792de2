/*
 * Builds a one-section PE image around a version resource. BuildVersionBlock makes a tree of
 * VersionNode from the spec, SerializeVersionNode flattens it parent first, and BuildPeImage wraps
 * the bytes in resource directories and headers. Positions come from PeImageOffsets, which tests
 * can call with the same layout, but the directory sizes are written out in both functions and
 * must change together.
 */
#include "support/PeWriter.h"

#include "support/ByteWriting.h"
#include "support/Utf16Text.h"

namespace torvane::test {

namespace {

// Counts from the start of `out`, so the padding is right only where that start is itself aligned
// in the block. SerializeVersionNode keeps to this by padding before it appends a child.
void PadTo4(QByteArray &out)
{
    while (out.size() % 4 != 0)
        out.append('\0');
}

QByteArray Utf16WithNul(const QString &text)
{
    return Utf16LeBytes(text, false) + Le16(0);
}

constexpr qint64 kPeHeader = 0x80;
// 96 bytes of fields and 16 directories of 8 bytes make 224; PE32+ has 112 bytes of fields, which
// makes 240.
constexpr quint16 kPe32OptionalSize = 224;
constexpr quint16 kPe32PlusOptionalSize = 240;

} // namespace

VersionNode VersionNode::Text(const QString &key, const QString &value)
{
    return VersionNode{key, Utf16WithNul(value), true, {}};
}

VersionNode VersionNode::Binary(const QString &key, const QByteArray &value,
                                QList<VersionNode> children)
{
    return VersionNode{key, value, false, std::move(children)};
}

QByteArray SerializeVersionNode(const VersionNode &node)
{
    QByteArray out;
    AppendLe16(out, 0);  // wLength, filled in below
    // "1.0" with its NUL counts as 4 units when text, though it takes 8 bytes.
    AppendLe16(out, quint32(node.text ? node.value.size() / 2 : node.value.size()));
    AppendLe16(out, node.text ? 1 : 0);
    out.append(Utf16WithNul(node.key));
    PadTo4(out);
    out.append(node.value);
    // Padding goes before a child and not after it, so a node's length leaves out the gap to its
    // next sibling.
    for (const VersionNode &child : node.children) {
        PadTo4(out);
        out.append(SerializeVersionNode(child));
    }
    // The length is known only once the children are in. It has 16 bits, so a node must stay below
    // 64 KiB.
    PutLe16(out, 0, quint32(out.size()));
    return out;
}

QByteArray BuildVersionBlock(const VersionSpec &facts)
{
    QByteArray fixed;
    if (facts.fixedInfo) {
        AppendLe32(fixed, 0xFEEF04BD);
        AppendLe32(fixed, 0x00010000);
        // Two numbers share a word, the first in the upper half: 6, 0, 79, 0 gives 0x00060000 and
        // 0x004F0000.
        AppendLe32(fixed, quint32(facts.product[0]) << 16 | facts.product[1]);  // file version
        AppendLe32(fixed, quint32(facts.product[2]) << 16 | facts.product[3]);
        AppendLe32(fixed, quint32(facts.product[0]) << 16 | facts.product[1]);  // product version
        AppendLe32(fixed, quint32(facts.product[2]) << 16 | facts.product[3]);
        // Seven zero words bring the structure to its 13 words, 52 bytes.
        for (int i = 0; i < 7; ++i)
            AppendLe32(fixed, 0);
    }
    QList<VersionNode> children;
    // Without a table key there are no strings at all, and `privateBuild` has no effect.
    if (!facts.stringTable.isEmpty()) {
        QList<VersionNode> strings{VersionNode::Text(QStringLiteral("ProductName"),
                                                     QStringLiteral("ZIR Odorerevor"))};
        if (facts.privateBuild)
            strings.append(VersionNode::Text(QStringLiteral("PrivateBuild"), *facts.privateBuild));
        VersionNode table{facts.stringTable, {}, true, strings};
        children.append(VersionNode{QStringLiteral("StringFileInfo"), {}, true, {table}});
    }
    if (facts.translation) {
        QByteArray word;
        AppendLe32(word, *facts.translation);
        children.append(VersionNode{QStringLiteral("VarFileInfo"), {}, true,
                                    {VersionNode::Binary(QStringLiteral("Translation"), word)}});
    }
    return SerializeVersionNode(
        VersionNode::Binary(QStringLiteral("VS_VERSION_INFO"), fixed, children));
}

PeOffsets PeImageOffsets(const PeLayout &layout)
{
    PeOffsets o;
    o.peHeader = kPeHeader;
    // The signature takes 4 bytes and the COFF header 20.
    const qint64 optional = kPeHeader + 24;
    // The resource entry is the third directory, after two of 8 bytes. In a PE32 image it lies at
    // 128 + 24 + 96 + 16 = 264.
    o.resourceEntry = optional + (layout.pe32Plus ? 112 : 96) + 16;
    o.sectionHeader = optional + (layout.pe32Plus ? kPe32PlusOptionalSize : kPe32OptionalSize);
    o.resourceRoot = layout.resourceOffset;
    // With the default layout the data entry is at 0x448 and the version block at 0x458.
    o.dataEntry = layout.resourceOffset + 3 * 24;
    o.versionBlock = layout.resourceOffset + 3 * 24 + 16;
    return o;
}

QByteArray BuildPeImage(const QByteArray &versionBlock, const PeLayout &layout)
{
    const PeOffsets o = PeImageOffsets(layout);
    // Three directories of one entry each (16 + 8 bytes), then the data entry.
    QByteArray rsrc;
    if (!versionBlock.isEmpty()) {
        // The levels go by type, name and language, in the order the format sets.
        const quint32 ids[3] = {16, 1, 0x0409};
        for (int level = 0; level < 3; ++level) {
            const qsizetype at = rsrc.size();
            rsrc.append(QByteArray(24, '\0'));
            PutLe16(rsrc, at + 14, 1);
            PutLe32(rsrc, at + 16, ids[level]);
            const quint32 next = quint32(24 * (level + 1));
            // The high bit says that the offset, counted from the section's start, leads to
            // another directory. The levels point to 24, 48 and 72, the last being the data entry.
            PutLe32(rsrc, at + 20, level < 2 ? (next | 0x80000000u) : next);
        }
        // Unlike the directory offsets this is an address in the loaded image: 0x2000 + 0x58 =
        // 0x2058 by default.
        AppendLe32(rsrc, layout.resourceRva + quint32(o.versionBlock - o.resourceRoot));
        AppendLe32(rsrc, quint32(versionBlock.size()));
        AppendLe32(rsrc, 0);
        AppendLe32(rsrc, 0);
        rsrc.append(versionBlock);
    }
    while (rsrc.size() % 0x200 != 0)
        rsrc.append('\0');

    // The headers are written into these zeros, so `resourceOffset` must lie past the section
    // header's 40 bytes, which end at 432 in a PE32+ image.
    QByteArray image(layout.resourceOffset, '\0');
    PutLe16(image, 0, 0x5A4D);
    PutLe32(image, 0x3C, quint32(kPeHeader));
    PutLe32(image, kPeHeader, 0x00004550);
    const qint64 coff = kPeHeader + 4;
    PutLe16(image, coff, layout.pe32Plus ? 0x8664 : 0x14C);
    PutLe16(image, coff + 2, 1);
    PutLe16(image, coff + 16, layout.pe32Plus ? kPe32PlusOptionalSize : kPe32OptionalSize);
    const qint64 optional = coff + 20;
    PutLe16(image, optional, layout.pe32Plus ? 0x20B : 0x10B);
    // The number of directories is the last field before the directories themselves.
    PutLe32(image, optional + (layout.pe32Plus ? 108 : 92), 16);
    if (!versionBlock.isEmpty()) {
        PutLe32(image, o.resourceEntry, layout.resourceRva);
        PutLe32(image, o.resourceEntry + 4, quint32(rsrc.size()));
    }
    const qint64 section = o.sectionHeader;
    // Equal lengths keep the image's size; the name field's other two bytes are zero already.
    image.replace(section, 6, ".rsrc\0", 6);
    PutLe32(image, section + 8, quint32(rsrc.size()));
    PutLe32(image, section + 12, layout.resourceRva);
    PutLe32(image, section + 16, quint32(rsrc.size()));
    PutLe32(image, section + 20, layout.resourceOffset);
    // Appended last, the section lands at `resourceOffset`, as its header says.
    image.append(rsrc);
    return image;
}

} // namespace torvane::test
