#pragma once
// Runs build/bin/torvane-cli in a private temporary folder and working
// folder, and collects what it printed and how it ended.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "support/ProcessFolders.h"

#include <gtest/gtest.h>

namespace torvane::test {

struct CliRun {
    int status = -1;
    bool crashed = false;
    QString out;
    QString err;
};

class CliRunner {
public:
    CliRun run(const QStringList &args, const QString &tmpDir = {}) const
    {
        QProcess process;
        process.setProcessEnvironment(environment(tmpDir));
        process.setWorkingDirectory(m_work.path());
        process.start(QStringLiteral(TORVANE_CLI_PATH), args);
        EXPECT_TRUE(process.waitForFinished(120'000));
        return {process.exitCode(), process.exitStatus() == QProcess::CrashExit,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // TMPDIR pointed at our own folder (or `tmpDir`).
    QProcessEnvironment environment(const QString &tmpDir = {}) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), tmpDir.isEmpty() ? m_tmp.path() : tmpDir);
        return env;
    }

    QString tempFolder() const { return m_tmp.path(); }

    QString workPath(const QString &name) const { return m_work.path() + u'/' + name; }

    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        const QString path = workPath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return path;
    }

    // Everything in the temporary folder, the run's private folders and the
    // movies ("~tmp" + n + ".swf") and archive copies ("~" + n + ".rar") in
    // them, as paths relative to it.
    QStringList tempFiles() const { return EntriesBelow(m_tmp.path()); }
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_tmp;
    QTemporaryDir m_work;
};

} // namespace torvane::test
