#pragma once
// The name of the settings key, taken from the version of the companion
// decompiler that is expected one folder above the application's folder.

#include <QByteArray>
#include <QString>

namespace torvane {

// The companion's product name; also the whole key name when it is missing.
inline constexpr char16_t kCompanionProductName[] = u" Zelto  ZIR Odorerevor";

// Key name for an application living in `exeDir`: the product name with the
// companion's product version ("%s %d.%d.%d", or "%s %d.%d" when the third
// part is 0) and "." + its PrivateBuild text when it has one; the bare name
// when the companion is missing; empty when it has no readable version.
QString BuildProfileName(const QString &exeDir);

// The key name that the companion's version block `block` gives (empty when
// the block has no readable product version).
QString ProfileNameFromVersionBlock(const QByteArray &block);

} // namespace torvane
