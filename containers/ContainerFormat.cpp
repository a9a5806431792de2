/*
 * Maps a container format to two strings: one shown to the user, one given to 7-Zip as its type.
 * Neither function keeps state. The second doubles as a capability test, because
 * ContainerOpener.cpp takes an empty result to mean that 7-Zip is not tried for the format, so its
 * table also decides which back ends run.
 */
#include "containers/ContainerFormat.h"

namespace torvane {

// The result ends up inside sentences, such as "no reader for %1" in OpenContainer, so each name
// has to read well there.
QString ContainerFormatName(ContainerFormat format)
{
    // There is no default label, which lets a compiler that checks enum switches point at a format
    // added without a name.
    switch (format) {
    case ContainerFormat::Zip: return QStringLiteral("ZIP");
    case ContainerFormat::SevenZip: return QStringLiteral("7z");
    case ContainerFormat::Rar4: return QStringLiteral("RAR 4");
    case ContainerFormat::Rar5: return QStringLiteral("RAR 5");
    case ContainerFormat::Cab: return QStringLiteral("CAB");
    case ContainerFormat::Nsis: return QStringLiteral("NSIS installer");
    case ContainerFormat::InnoSetup: return QStringLiteral("Inno Setup installer");
    case ContainerFormat::Compound: return QStringLiteral("MSI/compound file");
    case ContainerFormat::Iso9660: return QStringLiteral("ISO 9660 image");
    case ContainerFormat::Tar: return QStringLiteral("TAR");
    case ContainerFormat::Gzip: return QStringLiteral("gzip");
    case ContainerFormat::Bzip2: return QStringLiteral("bzip2");
    case ContainerFormat::Xz: return QStringLiteral("xz");
    case ContainerFormat::Xar: return QStringLiteral("XAR");
    case ContainerFormat::Lzh: return QStringLiteral("LZH");
    case ContainerFormat::Dmg: return QStringLiteral("DMG image");
    case ContainerFormat::Hfs: return QStringLiteral("HFS image");
    case ContainerFormat::Mime: return QStringLiteral("mail or web archive");
    case ContainerFormat::Mbox: return QStringLiteral("mailbox");
    case ContainerFormat::Rtf: return QStringLiteral("RTF document");
    case ContainerFormat::PowerPoint: return QStringLiteral("PowerPoint document stream");
    case ContainerFormat::Pdf: return QStringLiteral("PDF");
    case ContainerFormat::FirefoxCacheEntry: return QStringLiteral("Firefox cache entry");
    case ContainerFormat::ChromiumSimpleCacheEntry: return QStringLiteral("Chromium cache entry");
    case ContainerFormat::InternetExplorerCache: return QStringLiteral("Internet Explorer cache");
    case ContainerFormat::ChromiumBlockFileCache: return QStringLiteral("Chromium block-file cache");
    }
    // Every enumerator returns above, so only a value cast from outside the enum gets here.
    return QStringLiteral("container");
}

// These spellings go to 7-Zip and are kept apart from the display names: Iso9660 is "Iso" here but
// "ISO 9660 image" in messages. Rewording one table must not touch the other.
QString SevenZipTypeName(ContainerFormat format)
{
    switch (format) {
    case ContainerFormat::Zip: return QStringLiteral("zip");
    case ContainerFormat::SevenZip: return QStringLiteral("7z");
    case ContainerFormat::Cab: return QStringLiteral("Cab");
    case ContainerFormat::Nsis: return QStringLiteral("Nsis");
    case ContainerFormat::Compound: return QStringLiteral("Compound");
    case ContainerFormat::Iso9660: return QStringLiteral("Iso");
    case ContainerFormat::Tar: return QStringLiteral("tar");
    case ContainerFormat::Gzip: return QStringLiteral("gzip");
    case ContainerFormat::Bzip2: return QStringLiteral("bzip2");
    case ContainerFormat::Xz: return QStringLiteral("xz");
    case ContainerFormat::Xar: return QStringLiteral("Xar");
    case ContainerFormat::Lzh: return QStringLiteral("Lzh");
    case ContainerFormat::Dmg: return QStringLiteral("Dmg");
    case ContainerFormat::Hfs: return QStringLiteral("HFS");
    // Each of these has a back end fixed in BackendsFor. Giving one a type here would not add
    // 7-Zip there, but for Rar5 it would make InProcessFirst put 7-Zip behind libarchive.
    case ContainerFormat::Rar4:
    case ContainerFormat::Rar5:
    case ContainerFormat::InnoSetup:
    case ContainerFormat::Mime:
    case ContainerFormat::Mbox:
    case ContainerFormat::Rtf:
    case ContainerFormat::PowerPoint:
    case ContainerFormat::Pdf:
    case ContainerFormat::FirefoxCacheEntry:
    case ContainerFormat::ChromiumSimpleCacheEntry:
    case ContainerFormat::InternetExplorerCache:
    case ContainerFormat::ChromiumBlockFileCache:
        break;
    }
    // A null QString, for which isEmpty() is true; that is the test the callers make.
    return {};
}

} // namespace torvane
