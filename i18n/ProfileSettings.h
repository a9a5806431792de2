#pragma once
// The read-only settings store: values under the company key "ZeltoCorp"
// and the profile name, read through QSettings. Nothing is ever written.

#include <QString>

namespace torvane {

// The profile (the application's settings key below "ZeltoCorp"). Empty:
// the values lie directly under the company key.
void SetProfileName(const QString &profile);
QString ProfileName();

// The stored text of `entry`, or `defaultValue` when there is none or it
// cannot be read. A value stored empty is returned empty.
QString GetProfileString(const QString &entry, const QString &defaultValue);

} // namespace torvane
