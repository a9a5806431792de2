#pragma once
// Sources that hold containers, shared by the container tests and the
// command line's: a movie that compresses well, a program stub of any size,
// and each format built with its Debian tool around the folder's intro.swf.

#include "DebianTools.h"
#include "support/PeWriter.h"
#include "support/SwfWriter.h"

#include <QByteArray>
#include <QString>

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

} // namespace torvane::test
