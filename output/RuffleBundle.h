#pragma once
// A Ruffle bundle (.ruf): a ZIP holding ruffle-bundle.toml, which names the
// movie to start, and content/, which the movie sees as file:///.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace torvane {

struct BundleFile {
    QString path;  // inside content/, "/"-separated
    QByteArray bytes;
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
// even as a symlink). Returns 0, or the errno of the step that failed
// (EEXIST when the target exists, EIO when the archive writer fails); a
// file that a failure left half written is removed again.
int WriteRuffleBundle(const RuffleBundle &bundle, const QString &target);

} // namespace torvane
