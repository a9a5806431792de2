// The ways a source reaches the window besides the Import button's file: a
// folder on the command line or dropped, a command-line file that cannot be
// opened, and where the Import dialog starts.

#include "app/ExListBox.h"
#include "app/ImportFilter.h"
#include "app/TorvaneDlg.h"
#include "support/LanguageSandbox.h"
#include "support/ProjectorWriter.h"
#include "support/SwfWriter.h"

#include <QAbstractButton>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <unistd.h>

using namespace torvane;
using namespace torvane::test;

namespace {

// The header declares `frames` frames although a single one is written, so movies made with
// different counts differ in their bytes. The frame is in twips, 20 to a pixel: 400 x 300 is 20 x
// 15 pixels.
QByteArray Movie(int frames)
{
    return SwfWriter().version(10).frameRect({0, 400, 0, 300, -1}).frameCount(uint16_t(frames)).showFrame().end().bytes();
}

// Movie number i declares i + 1 frames, so the movies within one projector differ, while two calls
// with the same count pack the same movies.
QByteArray Projector(int movies)
{
    QList<QByteArray> list;
    for (int i = 0; i < movies; ++i)
        list.append(Movie(i + 1));
    return ProjectorOf(list, 4096, 3);
}

} // namespace

// Qt Test runs init() and cleanup() around each test and each data row. The tests open the window
// themselves, because a source named on the command line has to be written first. Answers for
// dialogs go into dialogs() before the step that asks; what was asked or told is read from there
// afterwards.
class WindowSourcesTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<LanguageSandbox> m_sandbox;
    std::unique_ptr<QTemporaryDir> m_temp;
    std::unique_ptr<QTemporaryDir> m_sources;
    std::unique_ptr<CTorvaneDlg> m_window;

    TestDialogs &dialogs() { return m_sandbox->dialogs; }
    // Valid only after openWindow(), as there is no window before it.
    CExListBox &list() { return *m_window->m_lstMovies; }

    // Makes the folders in `name` and replaces a file already there; empty `bytes` give an empty
    // file. A failed write ends the whole run, since QVERIFY cannot return from a function with a
    // result.
    QString writeSource(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_sources->filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    void openWindow(const QString &openPath = {})
    {
        m_window = std::make_unique<CTorvaneDlg>();
        // Set before the window is initialised and shown, as the command line would have it. The
        // tests read the list and the dialogs as soon as openWindow() returns.
        m_window->m_strOpenPath = openPath;
        m_window->OnInitDialog();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Sends the window the enter and drop events of a real drag. sendEvent() returns only once the
    // event is handled, so `mime` may live on the stack.
    void drop(const QString &path)
    {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        const QPoint at = m_window->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(m_window.get(), &enter);
        QDropEvent dropEvent(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(m_window.get(), &dropEvent);
    }

    // The item's rectangle is in the viewport's coordinates, so the event goes to the viewport and
    // not to the list. The text is read from a static member, so it must be fetched right after
    // the event.
    QString toolTip(int row)
    {
        const QPoint at = list().visualItemRect(list().item(row)).center();
        QHelpEvent event(QEvent::ToolTip, at, list().viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(list().viewport(), &event);
        return CExListBox::s_strToolTipText;
    }

    QStringList entries()
    {
        QStringList texts;
        for (int i = 0; i < list().GetCount(); ++i)
            texts.append(list().GetText(i));
        return texts;
    }

private slots:
    void init()
    {
        m_sandbox = std::make_unique<LanguageSandbox>();
        m_temp = std::make_unique<QTemporaryDir>();
        m_sources = std::make_unique<QTemporaryDir>();
        // Set after both folders exist, so the sources lie outside m_temp, where temporary files
        // go from here on.
        qputenv("TMPDIR", QFile::encodeName(m_temp->path()));
    }

    // Also runs after a failed or skipped test, when there may be no window. The window goes
    // before the folders it worked with, and the sandbox with its dialogs goes last.
    void cleanup()
    {
        if (m_window)
            m_window->OnClose();
        m_window.reset();
        m_sources.reset();
        m_temp.reset();
        m_sandbox.reset();
    }

    void folderOpensEveryFileInItWithEachMoviesSource_data()
    {
        QTest::addColumn<bool>("dropped");
        QTest::newRow("named on the command line") << false;
        QTest::newRow("dropped") << true;
    }

    void folderOpensEveryFileInItWithEachMoviesSource()
    {
        QFETCH(bool, dropped);
        writeSource(QStringLiteral("games/a.exe"), Projector(2));
        // Adds no entry and, as checked below, no message either.
        writeSource(QStringLiteral("games/notes.txt"), "no movie here");
        writeSource(QStringLiteral("games/sub/a.dat"), Projector(1));
        writeSource(QStringLiteral("games/sub/b.exe"), Projector(1));
        const QString folder = m_sources->filePath(QStringLiteral("games"));
        if (dropped) {
            openWindow();
            drop(folder);
        } else {
            openWindow(folder);
        }

        // Two files named "a" would give movies of one name: the later one
        // gets a number.
        QCOMPARE(entries(), (QStringList{"a[0].swf", "a[1].swf", "a (2)[0].swf", "b[0].swf"}));
        // The second line of the tip is the file's path within the opened folder, which keeps its
        // real name: "a (2)" is sub/a.dat.
        QCOMPARE(toolTip(1), QStringLiteral("a[1].swf\na.exe"));
        QCOMPARE(toolTip(2), QStringLiteral("a (2)[0].swf\nsub/a.dat"));
        // The proposed destination is a folder beside the source, "games movies", not one inside
        // it.
        QCOMPARE(m_window->findChild<QLineEdit *>(QStringLiteral("IDC_DESTINATION"))->text(),
                 folder + QStringLiteral(" movies"));
        QVERIFY(dialogs().messages.isEmpty());
        QVERIFY(dialogs().fileErrors.isEmpty());

        // Every movie is extracted under its entry's name.
        dialogs().answers = {IDYES};
        m_window->findChild<QAbstractButton *>(QStringLiteral("IDC_EXTRACT"))->click();
        // Sorted by name, not in list order: a space sorts before "[", so "a (2)[0].swf" comes
        // first.
        QCOMPARE(QDir(folder + QStringLiteral(" movies")).entryList(QDir::Files, QDir::Name),
                 (QStringList{"a (2)[0].swf", "a[0].swf", "a[1].swf", "b[0].swf"}));
    }

    void folderWithoutMoviesIsToldAsNothingFound()
    {
        writeSource(QStringLiteral("empty/notes.txt"), "no movie here");
        openWindow(m_sources->filePath(QStringLiteral("empty")));
        QCOMPARE(list().GetCount(), 0);
        QCOMPARE(dialogs().messages.size(), 1);
        QCOMPARE(dialogs().messages[0].text, QStringLiteral("No SWF Files Were Found."));
    }

    void commandLineFileThatCannotBeOpenedIsToldWhy_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("cause");
        QTest::newRow("missing") << "missing" << "No such file or directory";
        QTest::newRow("empty") << "empty" << "the file is empty";
        QTest::newRow("unreadable") << "unreadable" << "Permission denied";
    }

    void commandLineFileThatCannotBeOpenedIsToldWhy()
    {
        QFETCH(QString, kind);
        QFETCH(QString, cause);
        if (kind == QLatin1String("unreadable") && ::geteuid() == 0)
            QSKIP("root reads files without read permission");
        QString path = m_sources->filePath(QStringLiteral("source.exe"));
        // For "missing" the path is only put together and nothing is written.
        if (kind != QLatin1String("missing"))
            path = writeSource(QStringLiteral("source.exe"), {});
        if (kind == QLatin1String("unreadable")) {
            // A real projector replaces the empty file, so the missing read permission is the only
            // obstacle. Without it the cause could be the one for an empty file.
            writeSource(QStringLiteral("source.exe"), Projector(1));
            QFile::setPermissions(path, QFile::WriteOwner);
        }
        openWindow(path);
        QCOMPARE(dialogs().fileErrors.size(), 1);
        QCOMPARE(dialogs().fileErrors[0].path, path);
        QCOMPARE(dialogs().fileErrors[0].cause, cause);
        // The reason says it all: no "No SWF Files Were Found." after it.
        QVERIFY(dialogs().messages.isEmpty());
        QCOMPARE(list().GetCount(), 0);
    }

    // One answer serves two clicks, so the second finds none left and counts as cancelled. The
    // first request has no earlier source and proposes a bare "*.exe"; the second puts the folder
    // of disc/game.exe before it.
    void importDialogStartsInTheLastSourcesFolderWithEveryKind()
    {
        openWindow();
        const QString source = writeSource(QStringLiteral("disc/game.exe"), Projector(1));
        dialogs().openFileAnswers = {source};
        m_window->findChild<QAbstractButton *>(QStringLiteral("IDC_IMPORT"))->click();
        m_window->findChild<QAbstractButton *>(QStringLiteral("IDC_IMPORT"))->click();  // cancelled
        QCOMPARE(dialogs().openFileRequests.size(), 2);
        QCOMPARE(dialogs().openFileRequests[0].initialName, QStringLiteral("*.exe"));
        QCOMPARE(dialogs().openFileRequests[1].initialName, m_sources->filePath(QStringLiteral("disc/*.exe")));
        QCOMPARE(dialogs().openFileRequests[1].filter, ImportFilter());
    }
};

// Widgets need the QApplication that this macro creates. The class is defined in a .cpp file, so
// its moc output has to be included after it.
QTEST_MAIN(WindowSourcesTest)
#include "WindowSourcesTest.moc"
