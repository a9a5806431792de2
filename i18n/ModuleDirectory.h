#pragma once
// The folder where the Languages folder lies: the program's data folder.

#include <QString>

namespace torvane {

// DataFolder() with a trailing "/", computed anew at each call.
QString GetModuleDirectory();

// Makes GetModuleDirectory() answer `directory` (a trailing "/" is added
// when missing); an empty text returns to the data folder. Tests use
// it to lay out a Languages folder of their own.
void OverrideModuleDirectory(const QString &directory);

} // namespace torvane
