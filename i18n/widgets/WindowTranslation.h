#pragma once
// Translation of a whole Qt window: its title and the texts of all its
// descendants (labels, buttons, check boxes, group boxes, tab labels).

#include <QString>

#include <functional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace torvane {

// GetLangManager()->TranslateWindow(window).
void TranslateWindow(QWidget *window);

// The walk behind it, with the translation given by the caller.
//
// A widget with child widgets: every child (in child order) before the
// widget's own text, then, if it is a QTabBar, its tab labels. A widget
// without children: its tab labels first, then its own text. The own text
// is the window title of a window, then the text of a label or button or the
// title of a group box. Of a tab label at most 254 characters are read.
// Edit fields and list entries hold the user's data and stay as they are.
using TextTranslator = std::function<QString(const QString &)>;
void TranslateWidgetTree(QWidget *window, const TextTranslator &translate);

} // namespace torvane
