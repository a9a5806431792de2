/*
 * Builds the settings key name from the companion's version block: BuildProfileName locates the
 * file, and ProfileNameFromVersionBlock formats what the block says.
 */
#include "app/core/ProfileName.h"

#include "app/core/PeVersionInfo.h"

#include <QFileInfo>

namespace torvane {

QString BuildProfileName(const QString &exeDir)
{
    const QString name = QString::fromUtf16(kCompanionProductName);
    const QString companion = exeDir + QStringLiteral("/../ZIROdorerevor.exe");
    if (!QFileInfo::exists(companion))
        return name;

    // A companion that exists but has no readable version gives an empty name, not the bare
    // product name, so callers can tell the two cases apart.
    return ProfileNameFromVersionBlock(ReadFileVersionBlock(companion));
}

QString ProfileNameFromVersionBlock(const QByteArray &block)
{
    if (block.isEmpty())
        return {};
    const QString name = QString::fromUtf16(kCompanionProductName);
    const auto fixed = QueryVersionValue(block, u"\\");
    // dwProductVersionMS and dwProductVersionLS sit at bytes 16 and 20 of
    // VS_FIXEDFILEINFO.
    const auto productMs = fixed ? fixed->word32(16) : std::nullopt;
    const auto productLs = fixed ? fixed->word32(20) : std::nullopt;
    if (!productMs || !productLs)
        return {};

    // Each word packs two 16-bit parts, high one first: 0x00030002 gives 3.2, and a second word of
    // 0x00010000 makes it 3.2.1.
    const int major = int(*productMs >> 16);
    const int minor = int(*productMs & 0xFFFF);
    const int third = int(*productLs >> 16);
    QString result = third != 0 ? QString::asprintf("%ls %d.%d.%d", qUtf16Printable(name), major,
                                                    minor, third)
                                : QString::asprintf("%ls %d.%d", qUtf16Printable(name), major, minor);

    const auto translation = QueryVersionValue(block, u"\\VarFileInfo\\Translation");
    const auto first = translation ? translation->word32(0) : std::nullopt;
    if (first) {
        // The translation word holds the language in its low half, but the key spells it first:
        // 0x04B00409 is swapped to 0x040904B0 and printed as "040904b0".
        const quint32 languageFirst = (*first << 16) | (*first >> 16);
        const QString query = QString::asprintf("\\StringFileInfo\\%08x\\PrivateBuild", languageFirst);
        if (const auto privateBuild = QueryVersionValue(block, query))
            result += QLatin1Char('.') + privateBuild->toText();
    }
    return result;
}

} // namespace torvane
