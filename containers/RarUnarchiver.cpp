#include "containers/RarUnarchiver.h"

#include "containers/BoundedProcess.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace torvane {

QString FindUnarchiver()
{
    return QStandardPaths::findExecutable(QStringLiteral("unar"));
}

bool StreamWithUnarchiver(const QString &archivePath, int index, int64_t maxSize, MemberByteSink &sink)
{
    const QString program = FindUnarchiver();
    if (program.isEmpty())
        return false;
    // `-i` makes the names after the archive member indexes. The archive
    // path is absolute so that no name is ever taken for an option.
    const QStringList arguments{
        QStringLiteral("-q"),
        QStringLiteral("-o"), QStringLiteral("-"),
        QStringLiteral("-i"),
        QFileInfo(archivePath).absoluteFilePath(),
        QString::number(index),
    };
    return StreamOfSuccessfulRun(program, arguments, ProcessLimits{maxSize, kUnarAddressSpace, kUnarTimeoutMs}, sink);
}

} // namespace torvane
