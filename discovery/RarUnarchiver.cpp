#include "discovery/RarUnarchiver.h"

#include "discovery/BoundedProcess.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace torvane {

QString FindUnarchiver()
{
    return QStandardPaths::findExecutable(QStringLiteral("unar"));
}

std::optional<QByteArray> UnpackWithUnarchiver(const QString &archivePath, int index, int64_t maxSize)
{
    const QString program = FindUnarchiver();
    if (program.isEmpty())
        return std::nullopt;
    // `-i` makes the names after the archive member indexes. The archive
    // path is absolute so that no name is ever taken for an option.
    const QStringList arguments{
        QStringLiteral("-q"),
        QStringLiteral("-o"), QStringLiteral("-"),
        QStringLiteral("-i"),
        QFileInfo(archivePath).absoluteFilePath(),
        QString::number(index),
    };
    ProcessLimits limits;
    limits.maxOutputBytes = maxSize;
    limits.maxAddressSpace = kUnarAddressSpace;
    limits.timeoutMs = kUnarTimeoutMs;
    ProcessResult result = RunBoundedProcess(program, arguments, limits);
    if (!result.exitedNormally || result.exitCode != 0)
        return std::nullopt;
    return std::move(result.output);
}

} // namespace torvane
