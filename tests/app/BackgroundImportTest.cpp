// An import that takes a while: the progress dialog comes, Cancel stops the
// work, no temporary file is left and the window shows what it showed before.

#include "app/BackgroundImport.h"
#include "app/ExListBox.h"
#include "app/TorvaneDlg.h"
#include "common/StopRequest.h"
#include "support/ByteWriting.h"
#include "support/LanguageSandbox.h"
#include "support/ProjectorWriter.h"
#include "support/SwfWriter.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>

using namespace torvane;
using namespace torvane::test;

namespace {

// LZMA movies that take a while to decode, so that the import runs well
// past the progress dialog's delay. One movie made once and laid down many
// times: the test pays for one compression, the import for every decoding.
QByteArray SlowProjector()
{
    ProjectorWriter writer;
    writer.prefix(FakeProgramBytes(4096));
    const QByteArray movie = SwfWriter().lzma().tag(87, NoiseBytes(2 << 20, 1)).showFrame().end().bytes();
    for (int i = 0; i < 48; ++i)
        writer.movie(movie);
    return writer.bytes();
}

// A delay no import of a test reaches.
constexpr int kNeverDueMs = 10 * 60 * 1000;

QByteArray SmallProjector()
{
    return ProjectorWriter().prefix(FakeProgramBytes(2048)).movie(SwfWriter().showFrame().end().bytes())
        .movie(SwfWriter().frameCount(2).showFrame().end().bytes()).bytes();
}

} // namespace

class BackgroundImportTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<LanguageSandbox> m_sandbox;
    std::unique_ptr<QTemporaryDir> m_temp;
    std::unique_ptr<QTemporaryDir> m_sources;
    std::unique_ptr<CTorvaneDlg> m_window;

    QString writeSource(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_sources->filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // Every file under the temporary folder, the run's own folder included.
    QStringList tempEntries() const
    {
        QStringList found;
        QDirIterator it(m_temp->path(), QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            found.append(QDir(m_temp->path()).relativeFilePath(it.next()));
        found.sort();
        return found;
    }

    // Clicks Cancel on the progress dialog as soon as `poll` finds it shown,
    // once; the dialog names `fileName`.
    void cancelOnceShown(QTimer &poll, bool &shown, const QString &fileName)
    {
        connect(&poll, &QTimer::timeout, this, [this, &shown, fileName] {
            auto *dialog = m_window->findChild<QProgressDialog *>(QStringLiteral("importProgress"));
            if (!dialog || !dialog->isVisible() || shown)
                return;
            shown = true;
            QVERIFY(dialog->labelText().contains(fileName));
            dialog->findChild<QPushButton *>()->click();
        });
    }

private slots:
    void init()
    {
        m_sandbox = std::make_unique<LanguageSandbox>();
        m_temp = std::make_unique<QTemporaryDir>();
        m_sources = std::make_unique<QTemporaryDir>();
        qputenv("TMPDIR", QFile::encodeName(m_temp->path()));
        m_window = std::make_unique<CTorvaneDlg>();
        m_window->OnInitDialog();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        m_window->OnClose();
        m_window.reset();
        m_sources.reset();
        m_temp.reset();
        m_sandbox.reset();
    }

    void cancelLeavesTheWindowAsItWasAndNoTemporaryFile()
    {
        QVERIFY(m_window->OpenExeSource(writeSource(QStringLiteral("Small.exe"), SmallProjector())));
        QCOMPARE(m_window->m_lstMovies->GetCount(), 2);
        const QStringList before = tempEntries();
        QCOMPARE(before.size(), 2);

        bool shown = false;
        QTimer poll;
        cancelOnceShown(poll, shown, QStringLiteral("Slow.exe"));
        poll.start(10);
        const QString slow = writeSource(QStringLiteral("Slow.exe"), SlowProjector());
        const bool completed = m_window->OpenExeSource(slow);
        poll.stop();
        if (!shown)
            QSKIP("the import ended before its progress dialog was due");
        QVERIFY(!completed);
        QCOMPARE(tempEntries(), before);
        QCOMPARE(m_window->m_lstMovies->GetCount(), 2);
        QCOMPARE(m_window->m_lstMovies->GetText(0), QStringLiteral("Small[0].swf"));
        QVERIFY(!m_window->findChild<QProgressDialog *>(QStringLiteral("importProgress")));
    }

    // The delay is set far beyond any machine's pace, so the work ends
    // before it whatever the load: the dialog must never come.
    void importEndingBeforeTheDelayShowsNoProgressDialog()
    {
        bool seen = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            seen = seen || m_window->findChild<QProgressDialog *>(QStringLiteral("importProgress"));
        });
        poll.start(5);
        bool ran = false;
        QVERIFY(RunImportInBackground(m_window.get(), QStringLiteral("Small.exe"), [&] { ran = true; },
                                      kNeverDueMs));
        QVERIFY(ran);
        QVERIFY(!seen);
    }

    // Work that runs until it is told to stop: with no delay the dialog
    // comes at once, and its Cancel is what ends the work.
    void progressDialogCancelStopsTheWork()
    {
        bool shown = false;
        QTimer poll;
        cancelOnceShown(poll, shown, QStringLiteral("Endless.exe"));
        poll.start(5);
        const bool completed = RunImportInBackground(m_window.get(), QStringLiteral("/any/Endless.exe"), [] {
            while (!StopRequested())
                QThread::msleep(5);
        }, 0);
        QVERIFY(shown);
        QVERIFY(!completed);
        QVERIFY(!m_window->findChild<QProgressDialog *>(QStringLiteral("importProgress")));
    }

    void shortImportListsItsMoviesWithoutADialogLeftBehind()
    {
        QVERIFY(m_window->OpenExeSource(writeSource(QStringLiteral("Small.exe"), SmallProjector())));
        QCOMPARE(m_window->m_lstMovies->GetCount(), 2);
        QVERIFY(!m_window->findChild<QProgressDialog *>(QStringLiteral("importProgress")));
    }
};

QTEST_MAIN(BackgroundImportTest)
#include "BackgroundImportTest.moc"
