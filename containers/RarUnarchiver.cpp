#include "containers/RarUnarchiver.h"

#include "containers/BoundedProcess.h"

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
    return OutputOfSuccessfulRun(program, arguments, ProcessLimits{maxSize, kUnarAddressSpace, kUnarTimeoutMs});
}

} // namespace torvane
