/*
 * Supplies the base folder to which callers append relative names directly, so each returned path
 * ends in a slash. A non-empty override takes precedence over DataFolder().
 */
#include "i18n/ModuleDirectory.h"

#include "common/ProgramFolder.h"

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
    return WithTrailingSlash(DataFolder());
}

void OverrideModuleDirectory(const QString &directory)
{
    g_override = directory.isEmpty() ? QString() : WithTrailingSlash(directory);
}

} // namespace torvane
