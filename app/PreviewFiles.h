#pragma once
// What the preview serves besides the movie: the files it asks for by
// relative URL, answered from where they lie.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace torvane {

struct ServedFile {
    QByteArray bytes;
    QString where;  // for the log: a path on disk, or the members leading to it
};

// Answers a path relative to the movie's folder ("levels/a.swf"), or
// nothing when no such file lies beside the movie.
using PreviewFiles = std::function<std::optional<ServedFile>(const QString &asked)>;

} // namespace torvane
