#pragma once
// Test data for containers: Debian's archivers and installer builders run at
// test time (a test whose tool is missing skips, naming the package), and
// small helpers over our own writers.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include "support/FileBytes.h"
#include "support/RarWriter.h"

#include <gtest/gtest.h>

#include <optional>

namespace torvane::test {

inline bool HaveTool(const QString &program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

#define SKIP_WITHOUT_TOOL(program, package)                                                        \
    do {                                                                                           \
        if (!::torvane::test::HaveTool(QString::fromUtf8(program)))                                \
            GTEST_SKIP() << (program) << " is not installed (Debian package " << (package) << ")"; \
    } while (0)

// Runs `program` with `arguments` in `folder`; true when it exits with 0.
inline bool RunTool(const QString &folder, const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStandardPaths::findExecutable(program), arguments);
    if (!process.waitForFinished(180 * 1000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAll().toStdString();
        return false;
    }
    return true;
}

// A stored RAR member of our own writer; `crc` replaces the real one.
inline RarWriterMember StoredRarMember(const QByteArray &name, const QByteArray &data,
                                       std::optional<uint32_t> crc = {})
{
    RarWriterMember member;
    member.name = name;
    member.data = data;
    member.crc = crc;
    return member;
}

} // namespace torvane::test
