// Every label and button of the two dialogs shows its whole text on one
// line, in every language that ships: the templates' widths must hold the
// longest translation, not only the English text.

#include "app/AboutDlg.h"
#include "app/TorvaneDlg.h"
#include "i18n/LangManager.h"
#include "support/LanguageSandbox.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>
#include <QTest>

#include <memory>

using namespace torvane;
using namespace torvane::test;

namespace {

// The widest text that fits in a label or button of `widget`, in pixels.
int TextRoom(const QWidget *widget)
{
    // A button loses its margin on both sides. Anything else is taken to be a label without a
    // check, so callers may pass only these two kinds.
    if (qobject_cast<const QAbstractButton *>(widget))
        return widget->width() - 2 * widget->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, widget);
    const auto *label = qobject_cast<const QLabel *>(widget);
    return label->contentsRect().width() - 2 * label->margin() - label->indent();
}

// The & that marks a button's shortcut key is not drawn as text, so "&Open" is measured as "Open".
QString ShownText(const QWidget *widget)
{
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return QString(button->text()).remove(u'&');
    return qobject_cast<const QLabel *>(widget)->text();
}

// "name: text (needs N px, has M)" for every control whose text does not fit.
QStringList TextsCutIn(const QWidget &dialog)
{
    QStringList cut;
    // Only direct children count, so the inner parts of a compound control are not measured.
    for (const QWidget *widget : dialog.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!qobject_cast<const QLabel *>(widget) && !qobject_cast<const QAbstractButton *>(widget))
            continue;
        const QString text = ShownText(widget);
        if (text.isEmpty())
            continue;
        const QFontMetrics metrics(widget->font());
        const int needed = metrics.horizontalAdvance(text);
        const bool heightFits = metrics.height() <= widget->contentsRect().height();
        if (needed > TextRoom(widget) || !heightFits)
            cut.append(QStringLiteral("%1: \"%2\" (needs %3 px, has %4)")
                           .arg(widget->objectName(), text)
                           .arg(needed)
                           .arg(TextRoom(widget)));
    }
    return cut;
}

} // namespace

class TranslatedLayoutTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<LanguageSandbox> m_sandbox;

    // cleanup() must have run since the last call: the new sandbox is made before the old one is
    // let go, and the two would overlap. The manager is destroyed last, so that the next
    // GetLangManager() starts with the new folder and setting in place.
    void useLanguage(const QString &language)
    {
        m_sandbox = std::make_unique<LanguageSandbox>();
        m_sandbox->useModuleDirectory(QStringLiteral(TORVANE_SOURCE_DIR "/res/"));
        m_sandbox->storeSetting(QString(), QStringLiteral("Lang.name"), language);
        DestroyLangManager();
    }

private slots:
    void cleanup()
    {
        // The manager goes first, while the sandbox it was made in still stands.
        DestroyLangManager();
        m_sandbox.reset();
    }

    void everyTextFitsItsControl_data()
    {
        QTest::addColumn<QString>("language");
        useLanguage(QStringLiteral("English"));
        // The list is copied because cleanup() below destroys the manager that holds it.
        const QList<LangInfo> languages = GetLangManager()->m_languages;
        QVERIFY(languages.size() >= 2);
        for (const LangInfo &language : languages)
            QTest::newRow(qPrintable(language.name)) << language.name;
        // Qt Test runs cleanup() after each row but not after a _data function, so it is called
        // here.
        cleanup();
    }

    void everyTextFitsItsControl()
    {
        QFETCH(QString, language);
        useLanguage(language);

        CTorvaneDlg window;
        window.OnInitDialog();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A language that failed to load would leave the English text, and the row could pass
        // without having tested its own translation.
        if (language != QLatin1String("English"))
            QVERIFY2(window.windowTitle() != QLatin1String("Zelto EXE to SWF Extractor"), "not translated");
        const QStringList cutInWindow = TextsCutIn(window);
        QVERIFY2(cutInWindow.isEmpty(), qPrintable(cutInWindow.join(u'\n')));

        CAboutDlg about(&window);
        about.OnInitDialog();
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        const QStringList cutInAbout = TextsCutIn(about);
        QVERIFY2(cutInAbout.isEmpty(), qPrintable(cutInAbout.join(u'\n')));
        window.OnClose();
    }
};

// main() comes from this macro; the .moc include has to follow because the class with Q_OBJECT is
// declared in a .cpp file.
QTEST_MAIN(TranslatedLayoutTest)
#include "TranslatedLayoutTest.moc"
