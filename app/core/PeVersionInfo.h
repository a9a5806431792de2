#pragma once
// Reads the version resource of a Windows executable image without any help
// from Windows: PE headers, the resource directory, RT_VERSION, and the
// VS_VERSIONINFO tree inside it. Every read is bounds-checked against the
// bytes given; hostile or truncated images give "not found", never a read
// outside them.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace torvane {

// The VS_VERSIONINFO block of `image`, or an empty array when the image has
// no readable version resource.
QByteArray FindVersionResource(QByteArrayView image);

// Reads the file at `path` and returns its version block (empty when the
// file cannot be read or holds none).
QByteArray ReadFileVersionBlock(const QString &path);

// One value of a version block, as VerQueryValue hands it out.
struct VersionValue {
    QByteArrayView bytes;  // the value's bytes, inside the block
    bool text = false;     // wType 1: UTF-16 text

    // The text up to its terminating NUL (or the value's end).
    QString toText() const;
    // Little-endian 32-bit word at byte `offset` of the value, if there.
    std::optional<quint32> word32(qsizetype offset) const;
};

// Looks up `subBlock` ("\\", "\\VarFileInfo\\Translation",
// "\\StringFileInfo\\040904b0\\PrivateBuild", ...) in `block`; keys compare
// without regard to case, as Windows does. The root "\\" gives the
// VS_FIXEDFILEINFO value.
std::optional<VersionValue> QueryVersionValue(QByteArrayView block, QStringView subBlock);

} // namespace torvane
