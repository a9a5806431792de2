#pragma once
// The folder of the running executable, where the Languages folder lies.

#include <QString>

namespace torvane {

// The executable's folder with a trailing "/", computed anew at each call.
QString GetModuleDirectory();

// Makes GetModuleDirectory() answer `directory` (a trailing "/" is added
// when missing); an empty text returns to the executable's folder. Tests use
// it to lay out a Languages folder of their own.
void OverrideModuleDirectory(const QString &directory);

} // namespace torvane
