/*
 * Runs a separate program to decode one archive member, with expectedSize as both its last
 * argument and its output limit. The caller's sink goes straight to the bounded run, whose success
 * is the result.
 */
#include "containers/RarUnpackProcess.h"

#include "common/ProgramFolder.h"
#include "containers/BoundedProcess.h"

#include <QFileInfo>

namespace torvane {

namespace {

// Path of the helper program; empty when it is not installed.
QString FindRarUnpackHelper()
{
    return HelperProgram(QStringLiteral("torvane-rar-unpack"));
}

} // namespace

bool StreamInHelperProcess(const QString &path, int64_t offset, int index, int64_t expectedSize,
                           MemberByteSink &sink)
{
    const QString program = FindRarUnpackHelper();
    // The size serves as the output limit, so a negative one is refused before any process starts;
    // zero passes.
    if (program.isEmpty() || expectedSize < 0)
        return false;
    const QStringList arguments{
        QFileInfo(path).absoluteFilePath(),
        QString::number(offset),
        QString::number(index),
        QString::number(expectedSize),
    };
    return StreamOfSuccessfulRun(program, arguments,
                                 ProcessLimits{expectedSize, kRarHelperAddressSpace, kRarHelperTimeoutMs}, sink);
}

} // namespace torvane
