#include "common/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>

namespace torvane {

namespace {

QString Relative(const QString &programFolder, const char *path)
{
    return QDir::cleanPath(programFolder + QLatin1Char('/') + QLatin1String(path));
}

bool IsExecutableFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

QString ProgramFolder()
{
    // The kernel's link names the file that runs even when it was started
    // through a symbolic link or by a relative path, and needs no
    // application object.
    static const QString folder = [] {
        const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
        return executable.isEmpty() ? QString() : QFileInfo(executable).absolutePath();
    }();
    return folder;
}

QString DataFolderFor(const QString &programFolder)
{
    const QString installed = Relative(programFolder, "../share/torvane");
    return QFileInfo(installed).isDir() ? installed : programFolder;
}

QString DataFolder()
{
    return DataFolderFor(ProgramFolder());
}

QString HelperProgramFor(const QString &programFolder, const QString &name)
{
    const QString beside = programFolder + QLatin1Char('/') + name;
    if (IsExecutableFile(beside))
        return beside;
    const QString installed = Relative(programFolder, "../libexec/torvane") + QLatin1Char('/') + name;
    return IsExecutableFile(installed) ? installed : QString();
}

QString HelperProgram(const QString &name)
{
    return HelperProgramFor(ProgramFolder(), name);
}

} // namespace torvane
