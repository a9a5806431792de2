// The main window driven like a user: import, drop, selection, check boxes,
// Extract, Browse, closing, keys, the About entry and a German interface.

#include "ListBoxClicks.h"
#include "app/AboutDlg.h"
#include "app/DialogBuilder.h"
#include "app/ExListBox.h"
#include "app/TorvaneDlg.h"
#include "common/UserDialogs.h"
#include "i18n/LangManager.h"
#include "support/CodeTagWriter.h"
#include "support/LanguageSandbox.h"
#include "support/PackerWriters.h"
#include "support/ProjectorWriter.h"
#include "support/RarWriter.h"
#include "support/SwfWriter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include <sys/stat.h>

using namespace torvane;
using namespace torvane::test;

namespace {

// Drives a CTorvaneDlg through its buttons, list, keys and drops, and checks what it shows, which
// temporary files it keeps and what it writes. The helpers build sources in memory, writeSource
// puts them on disk, and import or drop hands them to the window. The sandbox's scripted dialogs
// answer in place of real ones, so a test queues its answers before the click that asks for them
// and reads the recorded messages afterwards. init sets up new folders and a new sandbox for each
// test, and cleanup closes the window before they go.
QByteArray Movie(int version, TwipsRect rect, int rate, int frames, bool compressed)
{
    return SwfWriter()
        .version(uint8_t(version))
        .frameRect(rect)
        .frameRate(0, uint8_t(rate))
        .frameCount(uint16_t(frames))
        .compressed(compressed)
        .setBackgroundColor({255, 255, 255})
        .showFrame()
        .end()
        .bytes();
}

// Sets only the name and the data. The damaged-container test fills in the checksum field itself.
RarWriterMember Member(const QByteArray &name, const QByteArray &data)
{
    RarWriterMember member;
    member.name = name;
    member.data = data;
    return member;
}

QByteArray Projector(const QList<QByteArray> &movies)
{
    return ProjectorOf(movies, 4096, 3);
}

// Frame sizes are in twips, 20 to a pixel: 8000 x 6000 is 400x300, 6400 x 4800 is 320x240 and
// 16000 x 12000 is 800x600. As they differ, the frame size shown tells which movie is selected.
QByteArray ThreeMovies()
{
    return Projector({Movie(10, {0, 8000, 0, 6000, -1}, 24, 1, false),
                      Movie(8, {0, 6400, 0, 4800, -1}, 12, 3, false),
                      Movie(9, {0, 16000, 0, 12000, -1}, 30, 2, true)});
}

QStringList TempPaths(const MovieList &movies)
{
    QStringList paths;
    for (const embed_headinf &record : movies)
        paths.append(record.temp_path);
    return paths;
}

// An empty list counts as failure, so a window that holds no movies cannot pass for one whose
// files are all there.
bool AllExist(const QStringList &paths)
{
    for (const QString &path : paths)
        if (!QFile::exists(path))
            return false;
    return !paths.isEmpty();
}

// An empty list passes here, so callers collect the paths while the movies are still loaded.
bool NoneExists(const QStringList &paths)
{
    for (const QString &path : paths)
        if (QFile::exists(path))
            return false;
    return true;
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // Holds the dialogs that dialogs() hands out. It is made first and released last, because the
    // window works against it.
    std::unique_ptr<LanguageSandbox> m_sandbox;
    std::unique_ptr<QTemporaryDir> m_temp;     // TMPDIR: the movies' temporary files
    std::unique_ptr<QTemporaryDir> m_sources;  // sources and destinations
    // Null until openWindow has run. The helpers below use it unchecked, so a test opens the
    // window before it calls them.
    std::unique_ptr<CTorvaneDlg> m_window;

    TestDialogs &dialogs() { return m_sandbox->dialogs; }
    CExListBox &list() { return *m_window->m_lstMovies; }
    // The window's controls, found by the object names they are created with.
    QWidget *item(const QString &name)
    {
        // Gives null for a name that no direct child carries; text(), destination() and button()
        // rely on the name being right.
        return m_window->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
    }
    QString text(const QString &name) { return qobject_cast<QLabel *>(item(name))->text(); }
    QLineEdit *destination() { return qobject_cast<QLineEdit *>(item(QStringLiteral("IDC_DESTINATION"))); }
    QAbstractButton *button(const QString &name) { return qobject_cast<QAbstractButton *>(item(name)); }

    QString writeSource(const QString &name, const QByteArray &bytes)
    {
        // `name` may contain a subfolder, which has to exist already. A failure ends the run
        // through qFatal, since QVERIFY returns without a value and so does not fit a function
        // that returns one.
        const QString path = m_sources->filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    void openWindow(const QString &openPath = {})
    {
        m_window = std::make_unique<CTorvaneDlg>();
        // The path has to be set before OnInitDialog, which opens it: the movies are listed as
        // soon as this helper returns.
        m_window->m_strOpenPath = openPath;
        m_window->OnInitDialog();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void import(const QString &path)
    {
        // Queued before the click, because the click runs the whole import, including the question
        // for the file, before it returns.
        dialogs().openFileAnswers.append(path);
        button(QStringLiteral("IDC_IMPORT"))->click();
    }

    void drop(const QStringList &paths)
    {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls.append(QUrl::fromLocalFile(path));
        mime.setUrls(urls);
        const QPoint at = m_window->rect().center();
        // Qt delivers a drop only after the drag was accepted, so the enter event goes first and
        // is checked. Both events are sent directly, with no mouse or drag loop involved.
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(m_window.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent dropEvent(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(m_window.get(), &dropEvent);
    }

    QStringList facts()
    {
        QStringList values;
        // The file size stands second, at index 1, which movieFactsAreFormattedFromTheHeader
        // relies on when it takes it out.
        for (const char *name : {"IDC_VERSION", "IDC_FILE_SIZE", "IDC_COMPRESSED", "IDC_FRAME_SIZE",
                                 "IDC_FRAME_RATE", "IDC_FRAME_COUNT"})
            values.append(text(QString::fromLatin1(name)));
        return values;
    }

private slots:
    void init()
    {
        m_sandbox = std::make_unique<LanguageSandbox>();
        m_temp = std::make_unique<QTemporaryDir>();
        m_sources = std::make_unique<QTemporaryDir>();
        // Set before a window exists, so that its temporary movies land in a folder of this test
        // alone and leftovers can be found there.
        qputenv("TMPDIR", QFile::encodeName(m_temp->path()));
    }

    void cleanup()
    {
        // Also runs after a failed test and after tests that have already closed the window, so
        // OnClose must stand a second call. The folders and the sandbox go after the window that
        // uses them.
        if (m_window)
            m_window->OnClose();
        m_window.reset();
        m_sources.reset();
        m_temp.reset();
        m_sandbox.reset();
    }

    void startState()
    {
        openWindow();
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Zelto EXE to SWF Extractor"));
        QVERIFY(!button(QStringLiteral("IDC_EXTRACT"))->isEnabled());
        QCOMPARE(facts(), QStringList(6, QStringLiteral("Unknown")));
        QCOMPARE(list().GetCount(), 0);
        QVERIFY(!m_window->m_wndFlash.IsWindow());
        // Fixed size from the template's 494 x 282 dialog units.
        const DialogBaseUnits units = BaseUnitsOf(m_window->font());
        // Dialog units depend on the font, so the expected size is worked out from the window's
        // own font instead of being a fixed number of pixels.
        QCOMPARE(m_window->size(), MapDialogRect(QRect(0, 0, 494, 282), units).size());
        QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
        QVERIFY(!(m_window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(m_window->PreviewArea(), MapDialogRect(QRect(5, 45, 345, 230), units));
        const QImage shot = m_window->grab().toImage();
        const QRect preview = m_window->PreviewArea();
        // QRect's bottomRight is the last pixel inside the rectangle, so all three points belong
        // to the preview area, which is plain white while no movie is shown.
        for (const QPoint &p : {preview.topLeft(), preview.center(), preview.bottomRight()})
            QCOMPARE(shot.pixelColor(p), QColor(Qt::white));
    }

    void tabOrderFollowsTheTemplate()
    {
        openWindow();
        button(QStringLiteral("IDC_IMPORT"))->setFocus();
        QStringList order;
        QWidget *widget = button(QStringLiteral("IDC_IMPORT"));
        // Takes four steps along the focus chain from Import, skipping widgets that take no focus,
        // are disabled or are not direct children of the window. Extract is missing from the
        // expected order because it is disabled while the list is empty.
        for (int i = 0; i < 4; ++i) {
            order.append(widget->objectName());
            widget = widget->nextInFocusChain();
            while (widget->focusPolicy() == Qt::NoFocus || !widget->isEnabled() || widget->parent() != m_window.get())
                widget = widget->nextInFocusChain();
        }
        QCOMPARE(order, (QStringList{"IDC_IMPORT", "IDC_MOVIES", "IDC_BROWSE", "IDC_DESTINATION"}));
    }

    void importListsTickedEntriesAndSelectsTheFirst()
    {
        openWindow();
        const QString path = writeSource(QStringLiteral("Space Game.exe"), ThreeMovies());
        import(path);
        QCOMPARE(list().GetCount(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(list().GetText(i), QStringLiteral("Space Game[%1].swf").arg(i));
            QCOMPARE(list().GetCheck(i), 1);
            // An entry's item data is the address of its movie record, so the records in m_movies
            // must not move while the list shows them.
            QCOMPARE(list().GetItemData(i), reinterpret_cast<quintptr>(&m_window->m_movies[i]));
        }
        QCOMPARE(list().GetCurSel(), 0);
        QCOMPARE(facts(), (QStringList{"10.0", QString::number(m_window->m_movies[0].info.file_length),
                                       "False", "400x300", "24", "1"}));
        QVERIFY(button(QStringLiteral("IDC_EXTRACT"))->isEnabled());
        // The proposed destination is the source's path without its extension.
        QCOMPARE(destination()->text(), m_sources->filePath(QStringLiteral("Space Game")));
        QCOMPARE(m_window->m_strSourcePath, path);
        QVERIFY(m_window->m_wndFlash.IsWindow());
        QCOMPARE(m_window->m_wndFlash.window()->geometry(), m_window->PreviewArea());
        QVERIFY(dialogs().messages.isEmpty());
    }

    void movieFactsAreFormattedFromTheHeader_data()
    {
        QTest::addColumn<QByteArray>("movie");
        // The file size depends on the bytes the writer produced, so it is compared with the
        // movie's record instead of a number in the table.
        QTest::addColumn<QStringList>("expected");  // all but the file size
        QTest::newRow("exact pixels") << Movie(10, {0, 400, 0, 300, -1}, 12, 5, false)
                                      << QStringList{"10.0", "False", "20x15", "12", "5"};
        // 419 / 20 is 20.95 and 319 / 20 is 15.95; the fractions are dropped, which gives 20x15,
        // not 21x16.
        QTest::newRow("twips truncate") << Movie(9, {0, 419, 0, 319, -1}, 30, 1, false)
                                        << QStringList{"9.0", "False", "20x15", "30", "1"};
        // The shown width is x_max alone, 400 / 20 = 20. Subtracting x_min would give 300 / 20 =
        // 15.
        QTest::newRow("x_min not used") << Movie(6, {100, 400, 0, 300, -1}, 1, 7, false)
                                        << QStringList{"6.0", "False", "20x15", "1", "7"};
        // 65535 is the largest frame count its 16-bit field can hold. 11000 x 8000 twips is
        // 550x400, which must also be read from a compressed movie.
        QTest::newRow("compressed") << Movie(10, {0, 11000, 0, 8000, -1}, 24, 65535, true)
                                    << QStringList{"10.0", "True", "550x400", "24", "65535"};
    }

    void movieFactsAreFormattedFromTheHeader()
    {
        QFETCH(QByteArray, movie);
        QFETCH(QStringList, expected);
        openWindow();
        import(writeSource(QStringLiteral("one.exe"), Projector({movie})));
        QCOMPARE(list().GetCount(), 1);
        QStringList shown = facts();
        // Takes the size out of the list, so that the remaining five facts line up with
        // `expected`.
        QCOMPARE(shown.takeAt(1), QString::number(m_window->m_movies[0].info.file_length));
        QCOMPARE(shown, expected);
    }

    void importingTheShownSourceAgainChangesNothing()
    {
        openWindow();
        const QString path = writeSource(QStringLiteral("game.exe"), ThreeMovies());
        import(path);
        // Moves off row 0, which an import selects, so that a second scan would show as a changed
        // selection.
        ClickEntryText(list(), 2);
        QCOMPARE(list().GetCurSel(), 2);
        const QStringList temps = TempPaths(m_window->m_movies);
        // The preview's widget is remembered by address; finding the same one later shows that it
        // was not created anew.
        QWidget *preview = m_window->m_wndFlash.window();
        import(path);
        QCOMPARE(list().GetCurSel(), 2);
        QCOMPARE(TempPaths(m_window->m_movies), temps);
        QVERIFY(AllExist(temps));
        QCOMPARE(m_window->m_wndFlash.window(), preview);
        QVERIFY(dialogs().messages.isEmpty());
    }

    void droppingTheShownSourceScansItAgainWithoutSelection()
    {
        openWindow();
        const QString path = writeSource(QStringLiteral("game.exe"), ThreeMovies());
        const QString other = writeSource(QStringLiteral("other.exe"), Projector({Movie(5, {0, 200, 0, 200, -1}, 1, 1, false)}));
        import(path);
        const QStringList before = facts();
        const QStringList oldTemps = TempPaths(m_window->m_movies);
        // Of several dropped files only the first is opened: the list then holds game.exe's three
        // movies and none from other.exe.
        drop({path, other});
        QCOMPARE(list().GetCount(), 3);
        QCOMPARE(list().GetText(0), QStringLiteral("game[0].swf"));
        // Unlike an import, a drop selects nothing, so the facts of the movie shown before stay in
        // place.
        QCOMPARE(list().GetCurSel(), -1);
        QCOMPARE(facts(), before);
        QCOMPARE(m_window->m_strOpenPath, path);
        QVERIFY(AllExist(TempPaths(m_window->m_movies)));
        // The new scan may use an old temporary path again. Only an old path that is not among the
        // new ones has to be gone from the disk.
        for (const QString &old : oldTemps)
            QVERIFY(!TempPaths(m_window->m_movies).contains(old) ? !QFile::exists(old) : true);
        QVERIFY(dialogs().messages.isEmpty());
    }

    void importOpensSelfExtractingRarSources_data()
    {
        const QByteArray first = Movie(7, {0, 2000, 0, 1000, -1}, 15, 2, false);
        const QByteArray second = Movie(10, {0, 4000, 0, 2000, -1}, 25, 4, true);
        // Put before each movie, so that a member does not begin with it and the movie has to be
        // found inside the member's data.
        const QByteArray lead(5, 'x');
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QStringList>("frameSizes");
        // The second name has a backslash and an upper-case suffix, and its movie must be found
        // all the same. The sizes are 2000 / 20 = 100 by 1000 / 20 = 50, and 200x100 for the
        // second.
        QTest::newRow("movies in the archive")
            << MakeSelfExtractingSource(WriteStoredRar({Member("one.swf", lead + first), Member("notes.txt", "text"),
                                                        Member("dir\\two.SWF", lead + second)}))
            << QStringList{"100x50", "200x100"};
        // The archive yields no movie here, so the one lying in the executable part before it has
        // to be found.
        QTest::newRow("archive without movies, plain movie in the executable part")
            << MakeSelfExtractingSource(WriteStoredRar({Member("notes.txt", "text")}),
                                        FakeProgramBytes(4096, 4) + second)
            << QStringList{"200x100"};
    }

    void importOpensSelfExtractingRarSources()
    {
        QFETCH(QByteArray, source);
        QFETCH(QStringList, frameSizes);
        openWindow();
        import(writeSource(QStringLiteral("sfx.exe"), source));
        QCOMPARE(list().GetCount(), frameSizes.size());
        QCOMPARE(list().GetText(0), QStringLiteral("sfx[0].swf"));
        QCOMPARE(list().GetCurSel(), 0);
        QStringList shown;
        for (int i = 0; i < list().GetCount(); ++i) {
            // The facts describe only the selected movie, so each row is clicked in turn to read
            // its frame size.
            ClickEntryText(list(), i);
            shown.append(text(QStringLiteral("IDC_FRAME_SIZE")));
        }
        QCOMPARE(shown, frameSizes);
        QVERIFY(dialogs().messages.isEmpty());
    }

    void dropAtStartKeepsUnknownFacts()
    {
        openWindow();
        drop({writeSource(QStringLiteral("game.exe"), ThreeMovies())});
        QCOMPARE(list().GetCount(), 3);
        QCOMPARE(facts(), QStringList(6, QStringLiteral("Unknown")));
        // Extract does not need a selection; the listed entries are enough to enable it.
        QVERIFY(button(QStringLiteral("IDC_EXTRACT"))->isEnabled());
        QVERIFY(!m_window->m_wndFlash.IsWindow());
    }

    void commandLinePathOpensWithoutSelection()
    {
        openWindow(writeSource(QStringLiteral("cmd line.exe"), ThreeMovies()));
        QCOMPARE(list().GetCount(), 3);
        QCOMPARE(list().GetText(0), QStringLiteral("cmd line[0].swf"));
        // A path given at the start behaves like a drop: the movies are listed, but none is
        // selected and the facts stay unknown.
        QCOMPARE(list().GetCurSel(), -1);
        QCOMPARE(facts(), QStringList(6, QStringLiteral("Unknown")));
    }

    // The demo of scripts/run is opened by a relative path; its destination
    // was proposed relative too, and the folder creation then refused it.
    void relativeOpenPathProposesAnAbsoluteDestinationThatExtracts()
    {
        QDir(m_sources->path()).mkpath(QStringLiteral("demo"));
        writeSource(QStringLiteral("demo/Demo Projector.exe"), ThreeMovies());
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_sources->path()));
        // The folder is changed only while the window opens. The extraction runs after it has been
        // changed back, so it succeeds only if the destination was made absolute at opening.
        openWindow(QStringLiteral("demo/Demo Projector.exe"));
        QVERIFY(QDir::setCurrent(previous));

        const QString proposed = m_sources->filePath(QStringLiteral("demo/Demo Projector"));
        QCOMPARE(destination()->text(), proposed);
        dialogs().answers = {IDYES};
        button(QStringLiteral("IDC_EXTRACT"))->click();
        // The first message is the question answered with IDYES, the second the report at the end.
        QCOMPARE(dialogs().messages.size(), 2);
        QCOMPARE(dialogs().messages[1].text, QStringLiteral("      Extract Finished!      "));
        QCOMPARE(QDir(proposed).entryList(QDir::Files).size(), 3);
    }

    void nothingFoundAfterASuccessRemovesPreviewButKeepsFacts()
    {
        openWindow();
        import(writeSource(QStringLiteral("game.exe"), ThreeMovies()));
        const QStringList before = facts();
        const QStringList oldTemps = TempPaths(m_window->m_movies);
        import(writeSource(QStringLiteral("empty.exe"), FakeProgramBytes(8192, 5)));
        QCOMPARE(dialogs().messages.size(), 1);
        QCOMPARE(dialogs().messages[0].text, QStringLiteral("No SWF Files Were Found."));
        QCOMPARE(dialogs().messages[0].style, unsigned(MB_OK));
        QCOMPARE(list().GetCount(), 0);
        QVERIFY(m_window->m_movies.isEmpty());
        QVERIFY(NoneExists(oldTemps));
        QVERIFY(!m_window->m_wndFlash.IsWindow());
        // Only the list, its temporary files and the preview are cleared. The facts still describe
        // the movie selected before, and Extract stays enabled although the list is empty.
        QCOMPARE(facts(), before);
        QVERIFY(button(QStringLiteral("IDC_EXTRACT"))->isEnabled());
    }

    // What discovery met is told once the import is over, before "nothing
    // found": a source's file error as the file-error box naming it, any
    // other problem as a warning box.
    void sourceProblemsAreToldBeforeNothingFound_data()
    {
        QTest::addColumn<bool>("pipe");
        QTest::addColumn<QString>("fileError");  // the cause told for the source, if one is
        QTest::addColumn<QString>("warning");    // how the warning box told first begins, if one is
        QTest::newRow("pipe") << true << QStringLiteral("not a regular file") << QString();
        QTest::newRow("damaged container")
            << false << QString() << QStringLiteral("Not everything in the containers of \"");
    }

    void sourceProblemsAreToldBeforeNothingFound()
    {
        QFETCH(bool, pipe);
        QFETCH(QString, fileError);
        QFETCH(QString, warning);
        openWindow();
        QString path = m_sources->filePath(QStringLiteral("source.exe"));
        if (pipe) {
            // A pipe has a path like a file, but a plain open for reading waits until someone
            // writes to it. The source therefore has to be refused by its kind, not by trying to
            // read it.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            // A stored member whose CRC32 does not match its bytes.
            RarWriterMember damaged;
            damaged.name = "a.swf";
            damaged.data = QByteArray(10, 'x');
            damaged.crc = 1u;
            path = writeSource(QStringLiteral("source.exe"), WriteStoredRar({damaged}));
        }
        import(path);
        if (fileError.isEmpty()) {
            QVERIFY(dialogs().fileErrors.isEmpty());
        } else {
            QCOMPARE(dialogs().fileErrors.size(), 1);
            QCOMPARE(dialogs().fileErrors[0].path, path);
            QCOMPARE(dialogs().fileErrors[0].cause, fileError);
        }
        // The pipe's problem goes to the file-error box and leaves one message, "nothing found".
        // The damaged container adds its warning in front, which makes two.
        QCOMPARE(dialogs().messages.size(), warning.isEmpty() ? 1 : 2);
        if (!warning.isEmpty()) {
            // The expected beginning ends with the opening quote, so the source's path must follow
            // directly.
            QVERIFY2(dialogs().messages[0].text.startsWith(warning + path), qPrintable(dialogs().messages[0].text));
            QCOMPARE(dialogs().messages[0].style, unsigned(MB_OK | MB_ICONWARNING));
        }
        QCOMPARE(dialogs().messages.last().text, QStringLiteral("No SWF Files Were Found."));
    }

    void extractStateFollowsTheTicksAtTheNextSelection()
    {
        openWindow();
        import(writeSource(QStringLiteral("game.exe"), ThreeMovies()));
        ClickCheckBox(list(), 0);
        ClickCheckBox(list(), 1);
        ClickCheckBox(list(), 2);
        QCOMPARE(list().GetCheck(0) + list().GetCheck(1) + list().GetCheck(2), 0);
        // A click on a check box also selects its row, and the button is brought up to date when
        // the selection changes. For it to be off here, the tick of row 2 must already be gone
        // when that row's selection is handled.
        QVERIFY(!button(QStringLiteral("IDC_EXTRACT"))->isEnabled());
        QCOMPARE(list().GetCurSel(), 2);
        // Row 2 is still the current one, so ticking it changes no selection, and the button waits
        // for the click on row 0.
        ClickCheckBox(list(), 2);
        QCOMPARE(list().GetCheck(2), 1);
        QVERIFY(!button(QStringLiteral("IDC_EXTRACT"))->isEnabled());  // the selection stayed: not asked again yet
        ClickEntryText(list(), 0);
        QVERIFY(button(QStringLiteral("IDC_EXTRACT"))->isEnabled());
    }

    void everySelectionShowsItsMovieOverThePreviewArea()
    {
        openWindow();
        import(writeSource(QStringLiteral("game.exe"), ThreeMovies()));
        // Starts with row 1 because the import has already selected row 0; in this order each
        // click changes the selection.
        for (const int row : {1, 2, 0}) {
            ClickEntryText(list(), row);
            QCOMPARE(list().GetCurSel(), row);
            QCOMPARE(text(QStringLiteral("IDC_FRAME_SIZE")), (QStringList{"400x300", "320x240", "800x600"}[row]));
            QVERIFY(m_window->m_wndFlash.IsWindow());
            QCOMPARE(m_window->m_wndFlash.window()->geometry(), m_window->PreviewArea());
        }
    }

    // A loader whose code calls loadBytes on random-looking binary data that
    // no scheme opens: the facts area names the data while it is selected.
    void packedDataNoSchemeOpensIsNamedInTheFacts()
    {
        SwfWriter loader;
        // The length is passed because the data contains zero bytes, at which a QByteArray made
        // from a bare literal would end. Of the two binary blocks, the hundred equal bytes of
        // character 1 must not be reported, only the random ones of character 7.
        loader.tag(kTagDoAbc, QByteArray("\x01\0\0\0main\0\x10\0\x2e\0loadBytes\x07Loader", 30))
            .defineBinaryData(1, QByteArray(100, 'a'))
            .defineBinaryData(7, RandomBytes(64 * 1024, 3));
        openWindow();
        import(writeSource(QStringLiteral("loader.exe"),
                           Projector({Movie(10, {0, 8000, 0, 6000, -1}, 24, 1, false), loader.showFrame().end().bytes()})));
        QCOMPARE(list().GetCount(), 2);
        const QString note = QStringLiteral("IDC_PACKED_NOTE");
        // Leaves the loader and comes back, so the note has to disappear with the plain movie in
        // row 0 and appear again.
        for (const int row : {1, 0, 1}) {
            ClickEntryText(list(), row);
            QCOMPARE(text(note), row == 1 ? QStringLiteral("Holds Packed Data That Could Not Be Opened: Character 7.")
                                          : QString());
        }
        const QLabel *label = qobject_cast<QLabel *>(item(note));
        QVERIFY(label->isVisible() && label->wordWrap());
        // The wrapped note must fit the label's height at its present width, or its last lines
        // would be cut off.
        QVERIFY(label->heightForWidth(label->width()) <= label->height());
    }

    void extractCopiesTheTickedMoviesEndToEnd()
    {
        openWindow();
        import(writeSource(QStringLiteral("Space Game.exe"), ThreeMovies()));
        // Unticks the middle movie. The other two keep the numbers they have in the list, so the
        // files are [0] and [2], not renumbered.
        ClickCheckBox(list(), 1);
        const QString out = m_sources->filePath(QStringLiteral("out"));
        destination()->setText(out);
        dialogs().answers = {IDYES};
        button(QStringLiteral("IDC_EXTRACT"))->click();
        QCOMPARE(dialogs().messages.size(), 2);
        QCOMPARE(dialogs().messages[0].style, unsigned(MB_YESNO | MB_ICONQUESTION));
        QCOMPARE(dialogs().messages[1].text, QStringLiteral("      Extract Finished!      "));
        QCOMPARE(dialogs().messages[1].style, unsigned(MB_ICONINFORMATION));
        QCOMPARE(QDir(out).entryList(QDir::Files, QDir::Name),
                 (QStringList{"Space Game[0].swf", "Space Game[2].swf"}));
        for (const int i : {0, 2}) {
            QFile copy(out + QStringLiteral("/Space Game[%1].swf").arg(i));
            // The window keeps its temporary movies after extracting, so the copies can be
            // compared with them byte by byte.
            QFile temp(m_window->m_movies[i].temp_path);
            QVERIFY(copy.open(QIODevice::ReadOnly) && temp.open(QIODevice::ReadOnly));
            QCOMPARE(copy.readAll(), temp.readAll());
        }
        QCOMPARE(list().GetCheck(1), 0);
        QCOMPARE(destination()->text(), out);
    }

    void browsePutsTheChosenFolderIntoTheEdit()
    {
        openWindow();
        destination()->setText(QStringLiteral("/before"));
        // Only one answer is queued, so the second click on Browse finds none. That counts as
        // cancelling and must leave the edit as it is.
        dialogs().directoryAnswers = {QStringLiteral("/")};
        button(QStringLiteral("IDC_BROWSE"))->click();
        QCOMPARE(dialogs().directoryTitles, QStringList{QStringLiteral("Current Selection")});
        QCOMPARE(destination()->text(), QStringLiteral("/"));
        button(QStringLiteral("IDC_BROWSE"))->click();  // cancelled
        QCOMPARE(destination()->text(), QStringLiteral("/"));
    }

    void closingDeletesTheTemporaryMovies_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("close request") << "close";
        QTest::newRow("Escape key") << "escape";
    }

    void closingDeletesTheTemporaryMovies()
    {
        QFETCH(QString, how);
        openWindow();
        import(writeSource(QStringLiteral("game.exe"), ThreeMovies()));
        // Collected while the window still has its movies, because NoneExists would pass for an
        // empty list.
        const QStringList temps = TempPaths(m_window->m_movies);
        QVERIFY(AllExist(temps));
        if (how == QLatin1String("close"))
            QVERIFY(m_window->close());
        else
            QTest::keyClick(&list(), Qt::Key_Escape);
        QVERIFY(!m_window->isVisible());
        QVERIFY(NoneExists(temps));
        // The whole folder is checked, hidden files included, so a temporary file that belongs to
        // no listed movie is noticed too.
        QCOMPARE(QDir(m_temp->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void enterDoesNothing_data()
    {
        QTest::addColumn<QString>("focusName");
        QTest::newRow("on the Import button") << QStringLiteral("IDC_IMPORT");
        QTest::newRow("on the list") << QStringLiteral("IDC_MOVIES");
        QTest::newRow("in the destination edit") << QStringLiteral("IDC_DESTINATION");
    }

    void enterDoesNothing()
    {
        QFETCH(QString, focusName);
        openWindow();
        import(writeSource(QStringLiteral("game.exe"), ThreeMovies()));
        // A bait: if Enter pressed the Import button, the chooser would use up this answer and the
        // count below would no longer be 1.
        dialogs().openFileAnswers = {QStringLiteral("/not/used.exe")};
        QWidget *target = item(focusName);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        // Return and the Enter key of the number pad are different key codes in Qt, so both are
        // tried.
        QTest::keyClick(target, Qt::Key_Enter);
        QVERIFY(m_window->isVisible());
        QCOMPARE(dialogs().openFileAnswers.size(), 1);
        QCOMPARE(list().GetCount(), 3);
        QVERIFY(dialogs().messages.isEmpty());
    }

    // The selected movie of a projector goes into a bundle with the level
    // beside it on disk (spelt in another case), the missing file named;
    // a second export never replaces the first.
    void exportBundleWritesTheSelectedMovieWithTheFilesBesideIt()
    {
        // The bundle is unpacked with a separate program, so the check does not rest on the code
        // that wrote it.
        if (QStandardPaths::findExecutable(QStringLiteral("bsdtar")).isEmpty())
            QSKIP("bsdtar is not installed (Debian package libarchive-tools)");
        // Asks for two files, and only the level is put on disk below; missing.png is the one the
        // message has to name.
        const QByteArray main = SwfWriter()
                                    .version(8)
                                    .tag(kTagDoAction, ActionBlock({ActionGetUrl("levels/level2.swf", "_level1"),
                                                                    ActionGetUrl("missing.png", "")}))
                                    .showFrame()
                                    .end()
                                    .bytes();
        const QByteArray level = SmallMovie(4);
        QDir(m_sources->path()).mkpath(QStringLiteral("LEVELS"));
        writeSource(QStringLiteral("LEVELS/LEVEL2.SWF"), level);
        openWindow();
        import(writeSource(QStringLiteral("game.exe"), Projector({main})));
        QCOMPARE(list().GetCurSel(), 0);
        const QString ruf = m_sources->filePath(QStringLiteral("game.ruf"));
        // Both rounds save to the same path: the first creates the bundle, the second finds it
        // there and must fail.
        for (int round = 0; round < 2; ++round) {
            dialogs().saveFileAnswers.append(ruf);
            QMenu *menu = m_window->CreateWindowMenu();
            auto *entry = menu->findChild<QAction *>(QStringLiteral("exportBundleAction"));
            QVERIFY(entry && entry->isEnabled());
            QCOMPARE(entry->text(), QStringLiteral("Export Bundle…"));
            entry->trigger();
            // CreateWindowMenu hands out a new menu that the caller deletes, here once per round.
            delete menu;
        }
        QCOMPARE(dialogs().messages.size(), 2);
        QCOMPARE(dialogs().messages[0].text, QStringLiteral("The Bundle Was Written Into \"%1\".\n"
                                                            "These Files It Needs Were Not Found:\nmissing.png")
                                                 .arg(ruf));
        QVERIFY(dialogs().messages[1].text.startsWith(QStringLiteral("The Bundle Could Not Be Written Into \"%1\":\n").arg(ruf)));

        const QString out = m_sources->filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        QProcess bsdtar;
        bsdtar.setWorkingDirectory(out);
        // Runs after both rounds, so a readable archive also shows that the refused second export
        // left the first one whole.
        bsdtar.start(QStringLiteral("bsdtar"), {QStringLiteral("-xf"), ruf});
        QVERIFY(bsdtar.waitForFinished(60000) && bsdtar.exitCode() == 0);
        QFile movie(out + QStringLiteral("/content/game[0].swf"));
        // Inside the bundle the level lies under the name the movie asks for, levels/level2.swf,
        // not under its upper-case spelling on disk.
        QFile needed(out + QStringLiteral("/content/levels/level2.swf"));
        QVERIFY(movie.open(QIODevice::ReadOnly) && needed.open(QIODevice::ReadOnly));
        QCOMPARE(movie.readAll(), main);
        QCOMPARE(needed.readAll(), level);
    }

    void aboutEntryIsLastAfterASeparatorAndOpensTheBox()
    {
        openWindow();
        QMenu *menu = m_window->CreateWindowMenu();
        const QList<QAction *> actions = menu->actions();
        // Checked first because the next line reads the entry before the last one.
        QVERIFY(actions.size() >= 2);
        QVERIFY(actions[actions.size() - 2]->isSeparator());
        QCOMPARE(actions.last()->text(), QStringLiteral("&About"));
        QString caption;
        QStringList texts;
        // Queued before the entry is triggered, because the trigger blocks in the box's event
        // loop; the timer fires there, reads the box and closes it.
        QTimer::singleShot(0, this, [&] {
            auto *about = qobject_cast<CAboutDlg *>(QApplication::activeModalWidget());
            if (!about)
                return;
            caption = about->windowTitle();
            // Labels without text are left out. The others are compared in the order findChildren
            // gives them, so the order of the box's labels is checked as well.
            for (const QLabel *label : about->findChildren<QLabel *>())
                if (!label->text().isEmpty())
                    texts.append(label->text());
            QTest::keyClick(about, Qt::Key_Return);  // the default OK button
        });
        // Returns only when the box has closed, so the caption and the texts are filled in by the
        // next line.
        actions.last()->trigger();
        QCOMPARE(caption, QStringLiteral("About "));
        QCOMPARE(texts, (QStringList{"Zelto EXE to SWF Extractor", "Version:", "2.0"}));
        delete menu;
    }

    void germanInterfaceFromTheShippedFiles()
    {
        m_sandbox->useModuleDirectory(QStringLiteral(TORVANE_SOURCE_DIR "/res/"));
        m_sandbox->storeSetting(QString(), QStringLiteral("Lang.name"), QStringLiteral("German"));
        // The language manager is dropped after the folder and the setting are in place, so that
        // the next one to be created reads both. The window must open after that, since it takes
        // its texts while it is being built.
        DestroyLangManager();
        openWindow();
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Zelto EXE-zu-SWF-Extraktor"));
        QCOMPARE(button(QStringLiteral("IDC_IMPORT"))->text(), QStringLiteral("EXE-Datei importieren"));
        QCOMPARE(button(QStringLiteral("IDC_EXTRACT"))->text(), QStringLiteral("Extrahieren"));
        QCOMPARE(text(QStringLiteral("IDC_SAVE_TO")), QStringLiteral("Speichern in:"));
        QCOMPARE(m_window->findChild<QLabel *>(QStringLiteral("IDC_STATIC_FRAME_COUNT"))->text(),
                 QStringLiteral("Bildanzahl:"));
        import(writeSource(QStringLiteral("game.exe"), Projector({Movie(10, {0, 400, 0, 300, -1}, 1, 1, true)})));
        QCOMPARE(text(QStringLiteral("IDC_COMPRESSED")), QStringLiteral("Ja"));
        QMenu *menu = m_window->CreateWindowMenu();
        QCOMPARE(menu->actions().last()->text(), QStringLiteral("Info"));
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("Bündel exportieren…"));
        delete menu;
        import(writeSource(QStringLiteral("none.exe"), FakeProgramBytes(1024, 9)));
        QCOMPARE(dialogs().messages.last().text, QStringLiteral("Es wurden keine SWF-Dateien gefunden."));
    }
};

// Creates the QApplication and runs the test slots, with init and cleanup around each of them.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
