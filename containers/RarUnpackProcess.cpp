#include "containers/RarUnpackProcess.h"

#include "containers/BoundedProcess.h"
#include "common/TempFiles.h"

#include <QFileInfo>

namespace torvane {

namespace {

// Path of the helper program; empty when it is not beside the program.
QString FindRarUnpackHelper()
{
    const QString program = GetProgramFolder() + QStringLiteral("/torvane-rar-unpack");
    const QFileInfo info(program);
    return info.isFile() && info.isExecutable() ? program : QString();
}

} // namespace

std::optional<QByteArray> UnpackInHelperProcess(const QString &path, int64_t offset, int index,
                                                int64_t expectedSize)
{
    const QString program = FindRarUnpackHelper();
    if (program.isEmpty() || expectedSize < 0)
        return std::nullopt;
    const QStringList arguments{
        QFileInfo(path).absoluteFilePath(),
        QString::number(offset),
        QString::number(index),
        QString::number(expectedSize),
    };
    return OutputOfSuccessfulRun(program, arguments,
                                 ProcessLimits{expectedSize, kRarHelperAddressSpace, kRarHelperTimeoutMs});
}

} // namespace torvane
