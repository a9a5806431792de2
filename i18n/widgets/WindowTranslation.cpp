/*
 * Walks a widget tree and replaces the texts it shows with what a translator function returns for
 * them. The language manager's method and the free function both lead to TranslateWidgetTree,
 * which knows the translator only as a callback. The input is the text currently on the widget, so
 * a second run is given the output of the first.
 */
#include "i18n/widgets/WindowTranslation.h"

#include "i18n/LangManager.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QTabBar>
#include <QWidget>

namespace torvane {

namespace {

// The label buffer of the tab control held 255 characters with its
// terminator; longer labels were cut and written back cut.
constexpr qsizetype kMaxTabLabel = 254;

template <typename Get, typename Set>
void TranslateText(const TextTranslator &translate, Get get, Set set)
{
    const QString text = get();
    const QString translated = translate(text);
    // Written back only when it changes: what shows is the same, and Qt's
    // setters relayout and signal even for an unchanged text.
    if (translated != text)
        set(translated);
}

// The window title is handled apart from the casts because a top-level label or button has both a
// title and a text. At most one of the casts applies.
void TranslateOwnText(QWidget *widget, const TextTranslator &translate)
{
    if (widget->isWindow()) {
        TranslateText(translate, [&] { return widget->windowTitle(); },
                      [&](const QString &t) { widget->setWindowTitle(t); });
    }
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        TranslateText(translate, [&] { return label->text(); },
                      [&](const QString &t) { label->setText(t); });
    } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        TranslateText(translate, [&] { return button->text(); },
                      [&](const QString &t) { button->setText(t); });
    } else if (auto *group = qobject_cast<QGroupBox *>(widget)) {
        TranslateText(translate, [&] { return group->title(); },
                      [&](const QString &t) { group->setTitle(t); });
    }
}

void TranslateTabItems(QTabBar *tabs, const TextTranslator &translate)
{
    for (int i = 0; i < tabs->count(); ++i) {
        const QString label = tabs->tabText(i).left(kMaxTabLabel);
        const QString translated = translate(label);
        // Compares with the full label, not the cut one: a label of 300 characters that the
        // translator leaves alone is still set to its first 254.
        if (translated != tabs->tabText(i))
            tabs->setTabText(i, translated);
    }
}

// Direct children only, because TranslateTree does the descent itself; a recursive search here
// would visit deeper widgets several times.
QList<QWidget *> ChildWidgets(QWidget *widget)
{
    return widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
}

void TranslateTree(QWidget *widget, const TextTranslator &translate)
{
    for (QWidget *child : ChildWidgets(widget))
        TranslateTree(child, translate);
    TranslateOwnText(widget, translate);
    if (auto *tabs = qobject_cast<QTabBar *>(widget))
        TranslateTabItems(tabs, translate);
}

} // namespace

void TranslateWidgetTree(QWidget *window, const TextTranslator &translate)
{
    if (!window)
        return;
    if (!ChildWidgets(window).isEmpty()) {
        TranslateTree(window, translate);
        return;
    }
    if (auto *tabs = qobject_cast<QTabBar *>(window))
        TranslateTabItems(tabs, translate);
    TranslateOwnText(window, translate);
}

void CLangManager::TranslateWindow(QWidget *window) const
{
    // The lambda holds `this` only for the duration of the walk.
    TranslateWidgetTree(window, [this](const QString &text) { return Translate(text); });
}

void TranslateWindow(QWidget *window)
{
    GetLangManager()->TranslateWindow(window);
}

} // namespace torvane
