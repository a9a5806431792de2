#pragma once
// The source path named on the command line.

#include <QString>
#include <QStringList>

namespace torvane {

// `arguments` without the program's own name. The first argument is the
// source path, every "%x20" in it standing for a space, made absolute
// against the current folder; any option (an argument starting with "-")
// means that no source path was given.
QString SourcePathFromArguments(const QStringList &arguments);

} // namespace torvane
