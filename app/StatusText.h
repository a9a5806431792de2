#pragma once
// Shortening of a folder path for the folder browser's status line.

#include <QString>

namespace torvane {

// A text longer than 35 characters becomes its first 35 followed by "...";
// a shorter one stays as it is.
QString MakeStatusText(const QString &text);

} // namespace torvane
