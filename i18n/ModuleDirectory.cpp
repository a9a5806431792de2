#include "i18n/ModuleDirectory.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace torvane {

namespace {
QString g_override;

QString WithTrailingSlash(QString directory)
{
    if (!directory.endsWith(u'/'))
        directory.append(u'/');
    return directory;
}
} // namespace

QString GetModuleDirectory()
{
    if (!g_override.isEmpty())
        return g_override;
    // applicationDirPath() needs an application object; without one (the
    // command-line tools, early start-up) the kernel still knows the file.
    if (QCoreApplication::instance())
        return WithTrailingSlash(QCoreApplication::applicationDirPath());
    const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return WithTrailingSlash(QFileInfo(executable).absolutePath());
}

void OverrideModuleDirectory(const QString &directory)
{
    g_override = directory.isEmpty() ? QString() : WithTrailingSlash(directory);
}

} // namespace torvane
