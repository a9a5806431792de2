/*
 * Turns a dialog template into live Qt widgets with fixed pixel geometry. BuildDialog sets the
 * template's font, measures it for the base units and passes these to CreateControl, which makes
 * each widget, maps its rectangle and tags it with its id. GetDlgItem later finds a widget by that
 * tag; if two share an id, the first match wins.
 */
#include "app/DialogBuilder.h"

#include "app/ExListBox.h"
#include "app/ResourcePictures.h"

#include <QDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace torvane {

namespace {

const char kControlIdProperty[] = "controlId";

// MulDiv for the non-negative values of a layout: rounds half up.
int MulDiv(int value, int numerator, int denominator)
{
    // Half the denominator is added before the division: 14 * 13 / 8 is 22.75, and (182 + 4) / 8
    // gives 23.
    return (value * numerator + denominator / 2) / denominator;
}

QWidget *CreateControl(const res::ControlTemplate &control, QWidget *parent,
                       const DialogBaseUnits &units)
{
    const QString text = QString::fromUtf8(control.text);
    QWidget *widget = nullptr;
    // A new kind needs a case here, since the lines after the switch use widget without a check.
    switch (control.kind) {
    case res::ControlKind::PushButton:
    case res::ControlKind::DefPushButton: {
        auto *button = new QPushButton(text, parent);
        // Enter never presses a focused button; only the default one (About's
        // OK) answers it.
        button->setAutoDefault(false);
        button->setDefault(control.kind == res::ControlKind::DefPushButton);
        widget = button;
        break;
    }
    case res::ControlKind::FlatPushButton: {
        auto *button = new QPushButton(text, parent);
        button->setAutoDefault(false);
        button->setFlat(true);
        widget = button;
        break;
    }
    case res::ControlKind::ListBox:
        widget = new CExListBox(parent);
        break;
    case res::ControlKind::Edit:
        widget = new QLineEdit(text, parent);
        break;
    case res::ControlKind::Static:
    case res::ControlKind::StaticNoPrefix: {
        auto *label = new QLabel(text, parent);
        // Keeps text that looks like markup from being read as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(true);
        widget = label;
        break;
    }
    case res::ControlKind::StaticIcon: {
        auto *label = new QLabel(parent);
        label->setPixmap(ApplicationIcon().pixmap(32, 32));
        widget = label;
        break;
    }
    case res::ControlKind::HiddenFrame: {
        auto *frame = new QFrame(parent);
        frame->setFrameShape(QFrame::Box);
        // Hidden explicitly, so that showing the window does not bring it up with the other
        // children.
        frame->setVisible(false);
        widget = frame;
        break;
    }
    }
    widget->setObjectName(QString::fromUtf8(control.name));
    widget->setProperty(kControlIdProperty, control.id);
    QRect rect = MapDialogRect(QRect(control.x, control.y, control.cx, control.cy), units);
    // A static icon takes the icon's own size, whatever the template says.
    if (control.kind == res::ControlKind::StaticIcon)
        rect.setSize(QSize(32, 32));
    widget->setGeometry(rect);
    return widget;
}

} // namespace

QFont TemplateFont(const res::DialogTemplate &dialog)
{
    QFont font(QString::fromUtf8(dialog.fontFace));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(dialog.pointSize);
    return font;
}

DialogBaseUnits BaseUnitsOf(const QFont &font)
{
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // letters / 26 is twice the average width, so adding 1 and halving rounds it: 338 pixels give
    // 13, then 14 / 2 = 7 for an average of 6.5.
    return {(letters / 26 + 1) / 2, metrics.height()};
}

QRect MapDialogRect(const QRect &dialogUnits, const DialogBaseUnits &units)
{
    return QRect(MulDiv(dialogUnits.x(), units.x, 4), MulDiv(dialogUnits.y(), units.y, 8),
                 MulDiv(dialogUnits.width(), units.x, 4), MulDiv(dialogUnits.height(), units.y, 8));
}

void BuildDialog(QDialog *window, const res::DialogTemplate &dialog)
{
    const QFont font = TemplateFont(dialog);
    window->setFont(font);
    const DialogBaseUnits units = BaseUnitsOf(font);
    window->setWindowTitle(QString::fromUtf8(dialog.caption));
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Mapped with the same units as the controls, so they keep their place inside it; the size
    // excludes the title bar and frame.
    window->setFixedSize(MapDialogRect(QRect(0, 0, dialog.cx, dialog.cy), units).size());

    QWidget *previous = nullptr;
    for (const res::ControlTemplate &control : dialog.controls) {
        QWidget *widget = CreateControl(control, window, units);
        // Labels and frames take no focus, so the tab chain links the controls on either side of
        // them.
        if (widget->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

QWidget *GetDlgItem(const QWidget *window, int id)
{
    // Direct children only: widgets that a list makes inside itself are not template controls.
    const QList<QWidget *> children = window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        const QVariant value = child->property(kControlIdProperty);
        if (value.isValid() && value.toInt() == id)
            return child;
    }
    return nullptr;
}

} // namespace torvane
