#pragma once
// Where the running program and the files it ships with lie. Nothing here is
// compiled in: every answer is found from the executable's own folder, so a
// build tree or an installed tree works wherever it has been moved.
//
// Build tree: data files and helper programs lie beside the executables.
// Installed tree (PREFIX/bin/torvane): data files in PREFIX/share/torvane,
// helper programs in PREFIX/libexec/torvane.

#include <QString>

namespace torvane {

// Folder of the running executable (symbolic links resolved), without a
// trailing separator; empty when the kernel does not say.
QString ProgramFolder();

// The folder that holds the data files (Languages/, ruffle/) of a program
// living in `programFolder`: "../share/torvane" when that folder exists,
// else `programFolder` itself. No trailing separator.
QString DataFolderFor(const QString &programFolder);
QString DataFolder();

// The helper program `name` of a program living in `programFolder`: beside
// it when it is there, else "../libexec/torvane/name" when that exists;
// empty when neither is an executable file.
QString HelperProgramFor(const QString &programFolder, const QString &name);
QString HelperProgram(const QString &name);

} // namespace torvane
