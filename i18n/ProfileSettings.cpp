#include "i18n/ProfileSettings.h"

#include <QSettings>
#include <QStringList>
#include <QVariant>

namespace torvane {

namespace {
QString g_profile;
}

void SetProfileName(const QString &profile)
{
    g_profile = profile;
}

QString ProfileName()
{
    return g_profile;
}

QString GetProfileString(const QString &entry, const QString &defaultValue)
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                       QStringLiteral("ZeltoCorp"), g_profile);
    // Only the profile's own values count, as under a registry key; no
    // company-wide or system-wide file stands in for a missing one.
    settings.setFallbacksEnabled(false);
    if (settings.status() != QSettings::NoError)
        return defaultValue;
    const QVariant value = settings.value(entry);
    if (!value.isValid())
        return defaultValue;
    // An unquoted comma turns an INI value into a list; the text meant is
    // the items joined again.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(u',');
    if (!value.canConvert<QString>())
        return defaultValue;
    return value.toString();
}

} // namespace torvane
