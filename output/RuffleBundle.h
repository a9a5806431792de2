#pragma once
// A Ruffle bundle (.ruf): a ZIP holding ruffle-bundle.toml, which names the
// movie to start, and content/, which the movie sees as file:///.

#include "common/ScanBytes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace torvane {

// One file of the bundle: its bytes are `range` of the file `from`, copied
// from there when the bundle is written, never held; `holds` keeps that
// file while the bundle lives, where it is a temporary one.
struct BundleFile {
    QString path;  // inside content/, "/"-separated
    QString from;
    ByteRange range;
    std::shared_ptr<const void> holds;
};

struct RuffleBundle {
    QString name;
    BundleFile movie;
    QList<BundleFile> files;  // what the movie needs
    QStringList missing;      // references not found, as written
    QStringList remote;       // http(s) references, as written
};

// The bundle's ruffle-bundle.toml: [bundle] name and url, and a comment
// naming each missing and remote reference.
QByteArray RuffleBundleToml(const RuffleBundle &bundle);

// Writes `bundle` as the new file `target`, which must not exist yet (not
// even as a symlink), each file copied in pieces from where it lies.
// Returns 0, or the errno of the step that failed (EEXIST when the target
// exists, EIO when the archive writer fails or a file no longer holds its
// bytes); a file that a failure left half written is removed again.
int WriteRuffleBundle(const RuffleBundle &bundle, const QString &target);

} // namespace torvane
