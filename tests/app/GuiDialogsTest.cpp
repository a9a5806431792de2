// The window's message boxes and choosers: icons, buttons, caption, the
// file filter in Qt's form and the folder chooser's status line.

#include "app/FolderDialog.h"
#include "app/GuiDialogs.h"
#include "app/ImportFilter.h"
#include "support/LanguageSandbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace torvane;

// Opens the real modal dialogs of GuiDialogs and CFolderDialog and checks what they show and what
// they return. A test first queues a callback with WhenShown and then makes the blocking call; the
// dialog's own event loop runs the callback, which copies what it sees into the test's locals and
// closes the dialog. The assertions on those locals come after the call has returned. The callback
// has to be queued before the call and has to close the dialog, because nothing else here ends the
// wait.
class GuiDialogsTest : public QObject {
    Q_OBJECT

private:
    // Runs `answer` on the modal dialog that `show` opens.
    template <typename Dialog>
    static void WhenShown(const std::function<void(Dialog *)> &answer)
    {
        // A zero timer fires once an event loop runs, and the next one to run is the modal
        // dialog's, so the dialog is up by then. `answer` is copied because WhenShown has returned
        // long before; the locals it refers to are still alive, as their test is waiting inside
        // the dialog call.
        QTimer::singleShot(0, qApp, [answer] {
            // With a modal widget of another type the cast gives null and `answer` is not run, so
            // the locals keep their starting values.
            if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget()))
                answer(dialog);
        });
    }

private slots:
    void filterBecomesQtNameFilters()
    {
        // Descriptions and patterns alternate between bars. A description that already ends in its
        // pattern does not get it twice, and *.* becomes *, which in Qt also matches names without
        // a dot.
        QCOMPARE(QtNameFilters(QStringLiteral("Swf Exe Files (*.exe)|*.exe|All Files (*.*)|*.*||")),
                 (QStringList{"Swf Exe Files (*.exe)", "All Files (*)"}));
        // A bare description gets its patterns appended in parentheses, with the semicolons turned
        // into spaces.
        QCOMPARE(QtNameFilters(QStringLiteral("Movies|*.swf;*.spl||")), QStringList{"Movies (*.swf *.spl)"});
    }

    void messageBoxShowsStyleAndAnswers_data()
    {
        // Qt Test wants the type of each value in a row to match its column, hence the casts of
        // flags and enums to unsigned and int below.
        QTest::addColumn<unsigned>("style");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("press");
        QTest::addColumn<int>("answer");
        // MB_OK carries no icon flag, and the box is still expected to show the warning icon.
        QTest::newRow("no icon named: exclamation")
            << unsigned(MB_OK) << int(QMessageBox::Warning) << int(QMessageBox::Ok) << int(QMessageBox::Ok) << int(IDOK);
        QTest::newRow("question, No") << unsigned(MB_YESNO | MB_ICONQUESTION) << int(QMessageBox::Question)
                                      << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::No) << int(IDNO);
        QTest::newRow("question, Yes") << unsigned(MB_YESNO | MB_ICONQUESTION) << int(QMessageBox::Question)
                                       << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::Yes) << int(IDYES);
        QTest::newRow("error") << unsigned(MB_ICONERROR) << int(QMessageBox::Critical) << int(QMessageBox::Ok)
                               << int(QMessageBox::Ok) << int(IDOK);
        QTest::newRow("information") << unsigned(MB_ICONINFORMATION) << int(QMessageBox::Information)
                                     << int(QMessageBox::Ok) << int(QMessageBox::Ok) << int(IDOK);
    }

    void messageBoxShowsStyleAndAnswers()
    {
        QFETCH(unsigned, style);
        QFETCH(int, icon);
        QFETCH(int, buttons);
        QFETCH(int, press);
        QFETCH(int, answer);
        SetApplicationName(QStringLiteral("Caption ! "));
        // No icon or button set has the value -1, so a box that never came up fails the
        // comparisons below.
        int shownIcon = -1;
        int shownButtons = -1;
        QString caption;
        QString text;
        WhenShown<QMessageBox>([&](QMessageBox *box) {
            shownIcon = box->icon();
            shownButtons = int(box->standardButtons());
            caption = box->windowTitle();
            text = box->text();
            // Clicking the button ends the box, and messageBox then has to translate Qt's button
            // into the matching ID value.
            box->button(QMessageBox::StandardButton(press))->click();
        });
        GuiDialogs dialogs;
        // The spaces around the text are part of it and must reach the box untrimmed.
        QCOMPARE(dialogs.messageBox(QStringLiteral("      Extract Finished!      "), style), answer);
        QCOMPARE(shownIcon, icon);
        QCOMPARE(shownButtons, buttons);
        QCOMPARE(caption, QStringLiteral("Caption ! "));
        QCOMPARE(text, QStringLiteral("      Extract Finished!      "));
    }

    void openDialogTakesTheFilterSuffixAndInitialName()
    {
        QTemporaryDir dir;
        const QString game = dir.filePath(QStringLiteral("game.exe"));
        // In ExistingFile mode the dialog does not accept a missing file. The temporary QFile
        // closes at the end of the statement and leaves an empty file behind.
        QFile(game).open(QIODevice::WriteOnly);
        QStringList filters;
        QString suffix;
        // Starts with a mode other than the expected one, so the last comparison passes only if
        // the dialog's mode was really read.
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
        WhenShown<QFileDialog>([&](QFileDialog *dialog) {
            filters = dialog->nameFilters();
            suffix = dialog->defaultSuffix();
            mode = dialog->fileMode();
            dialog->selectFile(game);
            // accept is protected in QFileDialog, so it is called by name through the meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        GuiDialogs dialogs;
        const QString chosen = dialogs.getOpenFileName(
            QStringLiteral("*.exe"), QStringLiteral("Swf Exe Files (*.exe)|*.exe|All Files (*.*)|*.*||"),
            QStringLiteral("exe"));
        QCOMPARE(chosen, game);
        QCOMPARE(filters, (QStringList{"Swf Exe Files (*.exe)", "All Files (*)"}));
        QCOMPARE(suffix, QStringLiteral("exe"));
        QCOMPARE(mode, QFileDialog::ExistingFile);
    }

    // Disc images, archives and installers show beside the executables
    // under the first filter, in the folder the window names.
    void importChooserShowsEverySourceKindInTheGivenFolder()
    {
        test::LanguageSandbox sandbox;  // English, private settings
        QTemporaryDir dir;
        const QStringList sources{"game.exe", "disc.iso", "movies.zip", "setup.msi", "talk.pptx"};
        // notes.txt is the counter-example: it lies in the folder but must not be listed.
        for (const QString &name : sources + QStringList{"notes.txt"}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QString folder;
        QString filter;
        QStringList shown;
        WhenShown<QFileDialog>([&](QFileDialog *dialog) {
            folder = dialog->directory().absolutePath();
            filter = dialog->selectedNameFilter();
            auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
            // Without the list view `shown` stays empty and the final comparison fails instead of
            // the dialog staying open.
            if (!view)
                return dialog->reject();
            // The folder is read on a thread of the model's own.
            QTRY_VERIFY_WITH_TIMEOUT(view->model()->rowCount(view->rootIndex()) >= sources.size(), 30'000);
            // Takes over whatever rows there are, so a file too many, such as notes.txt, shows up
            // in the comparison.
            for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
                shown.append(view->model()->index(row, 0, view->rootIndex()).data().toString());
            dialog->reject();
        });
        GuiDialogs dialogs;
        QCOMPARE(dialogs.getOpenFileName(dir.filePath(QStringLiteral("*.exe")), ImportFilter(), QStringLiteral("exe")),
                 QString());
        QCOMPARE(folder, dir.path());
        // The first filter, its fifty patterns left out of its name.
        QCOMPARE(filter, QStringLiteral("Programs, Disc Images, Archives, Installers, Documents"));
        // Both lists are sorted because the view's order need not be that of `sources`.
        shown.sort();
        QStringList expected = sources;
        expected.sort();
        QCOMPARE(shown, expected);
    }

    void folderChooserIsTitledAndShowsTheShortenedSelection()
    {
        test::LanguageSandbox sandbox;  // English, private settings
        GuiDialogs gui;
        // CFolderDialog asks whichever dialogs are registered, so the real ones take the place of
        // the sandbox's for this test.
        SetUserDialogs(&gui);
        QTemporaryDir dir;
        const QString deep = dir.filePath(QStringLiteral("a folder with a rather long name indeed"));
        QDir().mkpath(deep);
        QString title;
        QString statusAtOpen;
        QString statusAfter;
        WhenShown<QFileDialog>([&](QFileDialog *dialog) {
            title = dialog->windowTitle();
            auto *status = dialog->findChild<QLabel *>(QStringLiteral("statusText"));
            // The expected text is empty, so a missing label needs a text of its own to be told
            // apart.
            statusAtOpen = status ? status->text() : QStringLiteral("<none>");
            // Stands in for the user moving the selection. The label is read right after it, so
            // the status must be updated during the signal.
            emit dialog->currentChanged(deep);
            statusAfter = status ? status->text() : QString();
            dialog->reject();
        });
        CFolderDialog folder(nullptr);
        QCOMPARE(folder.DoModal(), int(IDCANCEL));
        // `gui` is destroyed before `sandbox`, so the registration goes back before `gui` ends.
        SetUserDialogs(&sandbox.dialogs);
        QCOMPARE(title, QStringLiteral("Current Selection"));
        QCOMPARE(statusAtOpen, QString());
        // The folder's name alone has 39 characters, so the path is longer than the 35 that are
        // kept, wherever the temporary folder lies.
        QCOMPARE(statusAfter, deep.left(35) + QStringLiteral("..."));
        QCOMPARE(folder.GetFolderPath(), QString());
    }
};

// Creates the QApplication that the widgets need and runs the test slots. The moc file is included
// below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(GuiDialogsTest)
#include "GuiDialogsTest.moc"
