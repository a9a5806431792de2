#pragma once
// Sources that hold containers, shared by the container tests and the
// command line's: a movie that compresses well, a program stub of any size,
// and each format built with its Debian tool around the folder's intro.swf.

#include "DebianTools.h"
#include "support/PeWriter.h"
#include "support/SwfWriter.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QtEndian>

namespace torvane::test {

// A movie that compresses well, so that a packed copy is visibly not stored.
inline QByteArray Movie()
{
    SwfWriter writer;
    writer.setBackgroundColor({10, 20, 30});
    for (uint16_t id = 1; id <= 40; ++id)
        writer.defineFilledRectangle(id, {0, 100 * id, 0, 100 * id}, {uint8_t(id), 0, 0});
    return writer.showFrame().end().bytes();
}

// A Windows program stub of `size` bytes.
inline QByteArray Stub(qsizetype size)
{
    QByteArray stub = BuildPeImage({});
    for (qsizetype i = stub.size(); i < size; ++i)
        stub.append(static_cast<char>((i * 31 + 7) & 0x7F));
    return stub.left(size);
}

inline QString Nsis(const QString &folder, const QString &compressor, const QString &payload)
{
    const QString script = QStringLiteral(
        "Unicode true\nOutFile \"setup.exe\"\nSetCompressor %1\nRequestExecutionLevel user\n"
        "InstallDir \"$TEMP\\t\"\nSection\nSetOutPath \"$INSTDIR\\data\"\nFile \"%2\"\nSectionEnd\n")
                               .arg(compressor, payload);
    WriteFile(folder + "/setup.nsi", script.toUtf8());
    return RunTool(folder, "makensis", {"-V1", "setup.nsi"}) ? folder + "/setup.exe" : QString();
}

// Writes Movie() as intro.swf into `folder` and builds a source around it
// with `build`; the source's path, empty when the tool failed.
template <typename Build>
QString BuildAroundMovie(const QString &folder, Build build)
{
    if (!WriteFile(folder + QStringLiteral("/intro.swf"), Movie()))
        return QString();
    return build(folder);
}

// Each builder writes its source into `folder` (which holds intro.swf) and
// returns its path, or an empty string when the tool failed.
inline QString ZipOfMovie(const QString &folder)
{
    return RunTool(folder, "zip", {"-q", "-9", "a.zip", "intro.swf"}) ? folder + "/a.zip" : QString();
}

// A ZIP after a program stub, its offsets adjusted as `zip -A` does for a
// self-extractor.
inline QString ZipSelfExtractorOfMovie(const QString &folder)
{
    if (ZipOfMovie(folder).isEmpty())
        return QString();
    WriteFile(folder + "/sfx.exe", Stub(70001) + ReadFile(folder + "/a.zip"));
    return RunTool(folder, "zip", {"-q", "-A", "sfx.exe"}) ? folder + "/sfx.exe" : QString();
}

// A non-solid 7z archive after a stub of an odd size, far past libarchive's
// search window.
inline QString SevenZipAfterStubOfMovie(const QString &folder)
{
    if (!RunTool(folder, "7zz", {"a", "-bso0", "-ms=off", "a.7z", "intro.swf"}))
        return QString();
    WriteFile(folder + "/sfx.exe", Stub(450001) + ReadFile(folder + "/a.7z"));
    return folder + "/sfx.exe";
}

inline QString CabinetAppendedToProgramOfMovie(const QString &folder)
{
    if (!RunTool(folder, "gcab", {"-c", "-z", "a.cab", "intro.swf"}))
        return QString();
    WriteFile(folder + "/setup.exe", Stub(20000) + ReadFile(folder + "/a.cab"));
    return folder + "/setup.exe";
}

inline QString TarXzOfMovie(const QString &folder)
{
    return RunTool(folder, "tar", {"-cJf", "a.tar.xz", "intro.swf"}) ? folder + "/a.tar.xz" : QString();
}

// A XAR archive (the Mac installer packages' format), its files
// zlib-compressed as libarchive writes them.
inline QString XarOfMovie(const QString &folder)
{
    return RunTool(folder, "bsdtar", {"--format", "xar", "-cf", "a.xar", "intro.swf"}) ? folder + "/a.xar" : QString();
}

// An MSI package whose embedded cabinet "game.cab" holds the movie.
inline QString MsiOfMovie(const QString &folder)
{
    WriteFile(folder + "/a.wxs",
              "<?xml version='1.0' encoding='utf-8'?>"
              "<Wix xmlns='http://schemas.microsoft.com/wix/2006/wi'>"
              "<Product Id='*' Name='T' Language='1033' Version='1.0.0' Manufacturer='T'"
              " UpgradeCode='12345678-1234-1234-1234-123456789012'>"
              "<Package InstallerVersion='200' Compressed='yes'/>"
              "<Media Id='1' Cabinet='game.cab' EmbedCab='yes'/>"
              "<Directory Id='TARGETDIR' Name='SourceDir'><Directory Id='INSTALLDIR' Name='T'>"
              "<Component Id='C1' Guid='12345678-1234-1234-1234-123456789013'>"
              "<File Id='intro.swf' Source='intro.swf'/></Component>"
              "</Directory></Directory><Feature Id='F' Level='1'><ComponentRef Id='C1'/></Feature>"
              "</Product></Wix>");
    return RunTool(folder, "wixl", {"-o", "setup.msi", "a.wxs"}) ? folder + "/setup.msi" : QString();
}

// A bare HFS+ volume (as a disk image without partition map holds one)
// with `member` in it. Debian has no tool that makes one alone: xorriso
// makes an ISO 9660 image with an HFS+ partition, and the volume is that
// image from the partition's start on (its extents count from there and
// reach past the partition into the files' data).
inline QString HfsPlusOf(const QString &folder, const QString &member)
{
    QDir(folder).mkpath("hfs");
    if (!QFile::copy(folder + "/" + member, folder + "/hfs/" + member)
        || !RunTool(folder, "xorriso", {"-as", "mkisofs", "-quiet", "-hfsplus", "-V", "GAME", "-o", "hybrid.iso", "hfs"}))
        return QString();
    const QByteArray image = ReadFile(folder + "/hybrid.iso");
    const auto bigEndian32 = [&image](qsizetype at) {
        return at + 4 <= image.size() ? qFromBigEndian<quint32>(image.constData() + at) : 0u;
    };
    constexpr qsizetype kBlock = 512;
    // Entries of the partition map follow the driver descriptor block.
    for (qsizetype entry = kBlock; entry + kBlock <= image.size() && image.mid(entry, 2) == "PM"; entry += kBlock) {
        if (image.mid(entry + 48, 9) == "Apple_HFS") {
            const qsizetype start = qsizetype{bigEndian32(entry + 8)} * kBlock;
            return WriteFile(folder + "/volume.hfs", image.mid(start)) ? folder + "/volume.hfs" : QString();
        }
    }
    ADD_FAILURE() << "xorriso wrote no HFS+ partition";
    return QString();
}

} // namespace torvane::test
