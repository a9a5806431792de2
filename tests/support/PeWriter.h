#pragma once
// Builds small Windows executable images with a version resource, for the
// tests of the version-block reader and of the settings key name.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace torvane::test {

// One node of a VS_VERSIONINFO tree: key, value and children.
struct VersionNode {
    QString key;
    QByteArray value;        // binary value bytes, or UTF-16 text with its NUL
    bool text = false;       // wType 1; wValueLength then counts UTF-16 units
    QList<VersionNode> children;

    static VersionNode Text(const QString &key, const QString &value);
    static VersionNode Binary(const QString &key, const QByteArray &value,
                              QList<VersionNode> children = {});
};

// Serialises a node with wLength, wValueLength, wType, key and the 32-bit
// padding that the format asks for.
QByteArray SerializeVersionNode(const VersionNode &node);

// What a test executable's version block says.
struct VersionSpec {
    quint16 product[4] = {1, 0, 0, 0};  // major, minor, third, fourth
    bool fixedInfo = true;               // with VS_FIXEDFILEINFO
    std::optional<quint32> translation;  // first "Translation" word: language | codepage << 16
    QString stringTable;                 // key of the StringFileInfo table, e.g. "040904b0"
    std::optional<QString> privateBuild;
};

// The VS_VERSIONINFO block for `facts`.
QByteArray BuildVersionBlock(const VersionSpec &facts);

struct PeLayout {
    bool pe32Plus = false;
    quint32 resourceRva = 0x2000;    // virtual address of the .rsrc section
    quint32 resourceOffset = 0x400;  // its position in the file
};

// A PE image whose resource section holds RT_VERSION / 1 / 0x0409 with
// `versionBlock` as data; an empty block gives an image without resources.
QByteArray BuildPeImage(const QByteArray &versionBlock, const PeLayout &layout = {});

// Offsets in an image built by BuildPeImage, for tests that damage it.
struct PeOffsets {
    qint64 peHeader = 0;       // "PE\0\0"
    qint64 resourceEntry = 0;  // resource data-directory entry (RVA, size)
    qint64 sectionHeader = 0;  // the .rsrc section header
    qint64 resourceRoot = 0;   // the root resource directory
    qint64 dataEntry = 0;      // IMAGE_RESOURCE_DATA_ENTRY of the version block
    qint64 versionBlock = 0;   // the VS_VERSIONINFO bytes
};
PeOffsets PeImageOffsets(const PeLayout &layout = {});

} // namespace torvane::test
