#pragma once
// Sources that hold containers, shared by the container tests and the
// command line's: a movie that compresses well, a program stub of any size,
// an NSIS installer made with makensis.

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

} // namespace torvane::test
