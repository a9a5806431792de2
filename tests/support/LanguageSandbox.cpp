/*
 * Redirects process-wide state, namely the module directory, the profile name and the QSettings
 * paths, to temporary folders while a sandbox lives. The file helpers build on one another:
 * writeDataFile encodes its lines and writeLanguagesXml picks a name, and both pass through
 * writeRawFile. Since that state is shared by the process, two sandboxes must not overlap.
 */
#include "LanguageSandbox.h"

#include "i18n/LangManager.h"
#include "i18n/ModuleDirectory.h"
#include "i18n/ProfileSettings.h"
#include "support/FileBytes.h"
#include "support/Utf16Text.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace torvane::test {

LanguageSandbox::LanguageSandbox()
{
    DestroyLangManager();
    SetProfileName(QString());
    // setPath affects only QSettings objects created later, so the sandbox must exist before the
    // code under test opens its settings. The system scope is moved too, to keep the machine's own
    // settings out of the results.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_config.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, m_config.path() + "/system");
    QDir(m_module.path()).mkpath(QStringLiteral("Languages"));
    OverrideModuleDirectory(m_module.path());
}

LanguageSandbox::~LanguageSandbox()
{
    // The temporary folders are members and go after this body, so they still exist while the
    // manager is destroyed.
    DestroyLangManager();
    OverrideModuleDirectory(QString());
    SetProfileName(QString());
}

QString LanguageSandbox::moduleDirectory() const
{
    // Asks for the directory in force, so after useModuleDirectory the write helpers and
    // removeLanguagesFolder act on that directory, not on the temporary one.
    return GetModuleDirectory();
}

QString LanguageSandbox::languagesDirectory() const
{
    return moduleDirectory() + QStringLiteral("Languages/");
}

void LanguageSandbox::useModuleDirectory(const QString &directory)
{
    OverrideModuleDirectory(directory);
}

void LanguageSandbox::removeLanguagesFolder() const
{
    QDir(languagesDirectory()).removeRecursively();
}

void LanguageSandbox::writeLanguagesXml(const QByteArray &xml) const
{
    writeRawFile(QStringLiteral("Languages.xml"), xml);
}

QString LanguageSandbox::writeRawFile(const QString &relativePath, const QByteArray &bytes) const
{
    const QString path = languagesDirectory() + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The path is returned whether or not the write succeeded.
    WriteFile(path, bytes);
    return path;
}

QString LanguageSandbox::writeDataFile(const QString &relativePath, const QStringList &lines,
                                       bool byteOrderMark) const
{
    return writeRawFile(relativePath, Utf16LeBytes(JoinCrLf(lines), byteOrderMark));
}

void LanguageSandbox::storeSetting(const QString &profile, const QString &key,
                                   const QVariant &value) const
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("ZeltoCorp"),
                       profile);
    settings.setValue(key, value);
    // Writes the value to disk at once, where a separate reader can find it.
    settings.sync();
}

QString LanguageSandbox::configDirectory() const
{
    return m_config.path();
}

} // namespace torvane::test
