// Translating whole Qt windows: which texts pass through the translation,
// in which order, and what is written back.
#include "i18n/LangManager.h"
#include "i18n/widgets/WindowTranslation.h"

#include "support/CaseName.h"
#include "support/LanguageSandbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace torvane;

namespace {

class WidgetsEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        // The platform plugin is picked while QApplication is constructed, so the variable has to
        // be set before that. A platform already named in the environment is kept; otherwise the
        // tests run without a display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        m_app = std::make_unique<QApplication>(m_argc, m_argv);
    }
    // gtest deletes the environment object late, so the application is ended here, while main is
    // still running and every test is done.
    void TearDown() override { m_app.reset(); }

private:
    // QApplication takes argc by reference, and argc and argv must stay valid as long as the
    // application exists, so they are members. They stand before m_app and are therefore destroyed
    // after it.
    int m_argc = 1;
    char m_name[32] = "i18n_widgets_tests";
    char *m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_app;
};

// Runs during static initialisation, so the environment is registered before the first test
// starts. gtest takes ownership of the object; the constant is there to make the call possible at
// namespace scope.
[[maybe_unused]] testing::Environment *const kWidgets =
    testing::AddGlobalTestEnvironment(new WidgetsEnvironment);

// Every text handed to the translation, in order; empty ones left out.
struct Recorder {
    QStringList seen;
    // The returned function keeps a pointer to this recorder, so the recorder must stay alive and
    // in place while it is used. It gives every text back unchanged, so the walk can be watched
    // without altering what the window says.
    TextTranslator translator()
    {
        return [this](const QString &text) {
            if (!text.isEmpty())
                seen << text;
            return text;
        };
    }
};

struct OrderCase {
    const char *name;
    // A function and not a finished widget, because gtest collects the cases before SetUp has
    // created the QApplication, and no widget may be constructed without one.
    std::function<std::shared_ptr<QWidget>()> build;
    QStringList expected;
};
// gtest finds this by argument-dependent lookup, so it must stay in the namespace of OrderCase. A
// failing case is then shown by its name instead of a dump of its bytes.
void PrintTo(const OrderCase &c, std::ostream *os) { *os << c.name; }

// The order in which the children are created matters here, because the expected list of the first
// case follows it. All of them are owned through Qt parents and go away with the dialog.
std::shared_ptr<QWidget> DialogWithEveryKind()
{
    auto dialog = std::make_shared<QDialog>();
    dialog->setWindowTitle("Dialog");
    new QLabel("Label", dialog.get());
    auto *group = new QGroupBox("Group", dialog.get());
    new QCheckBox("Check", group);
    new QPushButton("Button", dialog.get());
    auto *tabs = new QTabWidget(dialog.get());
    // Created without a parent, since addTab takes the page over and places it below the tab
    // widget.
    auto *page = new QWidget;
    new QLabel("Page", page);
    tabs->addTab(page, "Tab1");
    tabs->addTab(new QWidget, "Tab2");
    // Has no counterpart in the expected list: the content of an input field must not reach the
    // translation.
    new QLineEdit("Edit", dialog.get());
    return dialog;
}

// A label used as a window has both a title and a text but no children, so the order of its two
// own texts can be seen.
std::shared_ptr<QWidget> LabelWindow()
{
    auto label = std::make_shared<QLabel>("Text");
    label->setWindowTitle("Title");
    return label;
}

std::shared_ptr<QTabBar> TabBarWindow()
{
    auto bar = std::make_shared<QTabBar>();
    bar->setWindowTitle("Bar");
    bar->addTab("A");
    bar->addTab("B");
    return bar;
}

std::shared_ptr<QWidget> TabBarWithoutChildren()
{
    // A QTabBar always makes its two scroll buttons; moved to another owner
    // (which outlives the bar), they leave it without children.
    auto holder = std::make_shared<QWidget>();
    std::shared_ptr<QTabBar> bar = TabBarWindow();
    // findChildren returns a list of its own, so changing the parent of a button inside the loop
    // does not disturb the iteration.
    for (QToolButton *button : bar->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
        button->setParent(holder.get());
    // The deleter's copies of bar and holder become the last owners once this function returns. It
    // releases the bar first and the holder with the buttons second, and it is mutable because
    // reset changes the captured pointers.
    return {bar.get(), [bar, holder](QWidget *) mutable { bar.reset(); holder.reset(); }};
}

class WalkOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(WalkOrder, IsChildrenFirstThenOwnTextThenTabs)
{
    const std::shared_ptr<QWidget> window = GetParam().build();
    Recorder recorder;
    TranslateWidgetTree(window.get(), recorder.translator());
    EXPECT_EQ(recorder.seen, GetParam().expected);
}

// In the first case "Check" comes before "Group" because the box is its parent, and "Page" comes
// before "Tab1" and "Tab2", the labels of the widget that holds it. The dialog's own title is
// last. The two tab bar cases use the same texts and differ in whether the bar has children, which
// alone turns the order round.
INSTANTIATE_TEST_SUITE_P(Cases, WalkOrder, testing::Values(
    OrderCase{.name = "window with children: every descendant before its parent",
              .build = DialogWithEveryKind,
              .expected = {"Label", "Check", "Group", "Button", "Page", "Tab1", "Tab2", "Dialog"}},
    OrderCase{.name = "window without children: title, then its text", .build = LabelWindow,
              .expected = {"Title", "Text"}},
    OrderCase{.name = "tab bar with children: own text, then the tabs",
              .build = [] { return std::shared_ptr<QWidget>(TabBarWindow()); }, .expected = {"Bar", "A", "B"}},
    OrderCase{.name = "tab bar without children: the tabs, then own text", .build = TabBarWithoutChildren,
              .expected = {"A", "B", "Bar"}}),
    torvane::test::CaseName());

// Guards the last case of WalkOrder. If a bar kept some child widget, that case would no longer
// exercise the childless order it is named for. The search is recursive, so deeper descendants
// would be noticed as well.
TEST(WalkOrder, TabBarWithoutChildrenReallyHasNone)
{
    const std::shared_ptr<QWidget> bar = TabBarWithoutChildren();
    EXPECT_TRUE(bar->findChildren<QWidget *>().isEmpty());
}

// The first label is longer than the limit and the second exactly as long. Although the translator
// changes nothing, writing back shortens the first from 300 to 254 characters, so the 46 that were
// not read are lost from the tab.
TEST(TabLabels, AtMost254CharactersAreReadAndWrittenBack)
{
    QTabWidget tabs;
    tabs.addTab(new QWidget, QString(300, 'x'));
    tabs.addTab(new QWidget, QString(254, 'y'));
    Recorder recorder;
    TranslateWidgetTree(&tabs, recorder.translator());
    // Has to stop the test on failure, because the next line indexes the list.
    ASSERT_EQ(recorder.seen.size(), 2);
    EXPECT_EQ(recorder.seen[0], QString(254, 'x'));
    EXPECT_EQ(tabs.tabText(0), QString(254, 'x'));
    EXPECT_EQ(tabs.tabText(1), QString(254, 'y'));
}

// A QLabel shows either a text or a picture, and setText discards the picture. Writing back even
// an unchanged empty text would therefore blank the label.
TEST(WidgetTexts, PictureLabelKeepsItsPicture)
{
    QPixmap picture(4, 4);
    picture.fill(Qt::red);
    QLabel label;
    label.setPixmap(picture);
    TranslateWidgetTree(&label, [](const QString &text) { return text; });
    EXPECT_FALSE(label.pixmap().isNull());
}

TEST(WidgetTexts, NoWindowIsNoHarm)
{
    Recorder recorder;
    TranslateWidgetTree(nullptr, recorder.translator());
    EXPECT_TRUE(recorder.seen.isEmpty());
}

// The real dialogs' texts with the shipped German translation.
class GermanWindows : public testing::Test {
protected:
    // The expected German texts come from the files under res, so rewording a translation there
    // means changing these tests too. Directory and language are both set before the test body
    // asks for a translation.
    void SetUp() override
    {
        sandbox.useModuleDirectory(TORVANE_SOURCE_DIR "/res");
        sandbox.storeSetting(QString(), "Lang.name", "German");
    }
    // gtest builds a new fixture for each test, so a directory or setting changed in one test does
    // not reach the next.
    test::LanguageSandbox sandbox;
};

TEST_F(GermanWindows, MainWindowTextsBecomeGerman)
{
    QDialog dialog;
    dialog.setWindowTitle("Zelto EXE to SWF Extractor");
    auto *import = new QPushButton("Import an EXE File", &dialog);
    auto *extract = new QPushButton("Extract", &dialog);
    auto *saveTo = new QLabel("Save to:", &dialog);
    // The edit field and the list row carry the same word as the button, which does have a
    // translation. Their staying unchanged thus shows that they are skipped, not that the word is
    // unknown.
    auto *destination = new QLineEdit("Extract", &dialog);
    auto *movies = new QListWidget(&dialog);
    movies->addItem("Extract");
    auto *compressed = new QLabel("Compressed:", &dialog);
    auto *frameSize = new QLabel("Frame Size:", &dialog);
    // A text for which no German is found keeps its wording.
    auto *value = new QLabel("Static", &dialog);
    TranslateWindow(&dialog);
    EXPECT_EQ(dialog.windowTitle(), "Zelto EXE-zu-SWF-Extraktor");
    EXPECT_EQ(import->text(), "EXE-Datei importieren");
    EXPECT_EQ(extract->text(), "Extrahieren");
    EXPECT_EQ(saveTo->text(), "Speichern in:");
    EXPECT_EQ(compressed->text(), "Komprimiert:");
    EXPECT_EQ(frameSize->text(), "Bildgr\u00f6\u00dfe:");
    EXPECT_EQ(value->text(), "Static");
    // The user's data is not a text of the window.
    EXPECT_EQ(destination->text(), "Extract");
    EXPECT_EQ(movies->item(0)->text(), "Extract");
}

TEST_F(GermanWindows, AboutBoxBecomesGerman)
{
    QDialog about;
    about.setWindowTitle("About ");
    auto *name = new QLabel("Zelto EXE to SWF Extractor", &about);
    auto *ok = new QPushButton("OK", &about);
    auto *version = new QLabel("2.0", &about);
    // Goes through the manager object, whereas the other tests in this fixture call the free
    // function.
    GetLangManager()->TranslateWindow(&about);
    EXPECT_EQ(about.windowTitle(), "Info");
    EXPECT_EQ(name->text(), "Zelto EXE-zu-SWF-Extraktor");
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_EQ(version->text(), "2.0");
}

TEST_F(GermanWindows, WithoutLanguageFilesNothingChanges)
{
    // Replaces the directory chosen in SetUp while German stays the stored language. The language
    // is thus asked for but its files cannot be found, which must neither alter a text nor report
    // a file error.
    sandbox.useModuleDirectory(sandbox.moduleDirectory() + "nowhere");
    QDialog dialog;
    dialog.setWindowTitle("About ");
    auto *button = new QPushButton("&Extract", &dialog);
    TranslateWindow(&dialog);
    EXPECT_EQ(dialog.windowTitle(), "About ");
    EXPECT_EQ(button->text(), "&Extract");
    EXPECT_TRUE(sandbox.dialogs.fileErrors.isEmpty());
}

} // namespace
