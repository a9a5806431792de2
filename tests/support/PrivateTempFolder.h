#pragma once
// Points the temporary folder at a private folder for one test, so tests
// running side by side never see each other's movie files. The movie files
// themselves go into the run's own folder inside it (RunTempFolder()).

#include "common/TempFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace torvane::test {

class PrivateTempFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.isValid());
        ASSERT_TRUE(m_sources.isValid());
        m_hadTmpdir = qEnvironmentVariableIsSet("TMPDIR");
        m_oldTmpdir = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
    }
    void TearDown() override
    {
        if (m_hadTmpdir)
            qputenv("TMPDIR", m_oldTmpdir);
        else
            qunsetenv("TMPDIR");
    }

    // `name` in the run's folder, where the temporary files are made.
    QString tempPath(const QString &name) const { return RunTempFolder().path + name; }
    // The system temporary folder ($TMPDIR) of this test.
    QString tempFolder() const { return m_temp.path(); }
    // Names in the run's folder, sorted.
    QStringList tempEntries() const
    {
        return QDir(RunTempFolder().path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System,
                                             QDir::Name);
    }
    // Writes `bytes` as a source file outside the temporary folder.
    QString writeSource(const QByteArray &bytes, const QString &name = QStringLiteral("Source.exe"))
    {
        const QString path = m_sources.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(f.write(bytes), bytes.size());
        return path;
    }
    QString sourcePath(const QString &name) const { return m_sources.filePath(name); }

private:
    QTemporaryDir m_temp;
    QTemporaryDir m_sources;
    bool m_hadTmpdir = false;
    QByteArray m_oldTmpdir;
};

inline QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace torvane::test
