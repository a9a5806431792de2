#pragma once
// The file types the Import dialog offers.

#include <QString>

namespace torvane {

// In the classic "Name|patterns|...||" form: every kind of file Torvane
// opens (executables, disc and disk images, archives, installers,
// documents, movies) first, then "Swf Exe Files (*.exe)", then all files.
QString ImportFilter();

} // namespace torvane
