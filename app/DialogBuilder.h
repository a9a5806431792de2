#pragma once
// Lays a dialog out from its template: dialog units become pixels through the
// base units of the template's font, the way Windows maps a dialog.

#include "res/templates/DialogTemplates.h"

#include <QFont>
#include <QRect>

class QDialog;
class QWidget;

namespace torvane {

struct DialogBaseUnits {
    int x = 0;  // average character width
    int y = 0;  // character height
};

// The template's font ("MS Shell Dlg" falls back to the system's sans serif).
QFont TemplateFont(const res::DialogTemplate &dialog);
// Windows' rule: the average width of the 52 letters A-Z a-z, rounded, and
// the font's height.
DialogBaseUnits BaseUnitsOf(const QFont &font);
// x px = du * base x / 4, y px = du * base y / 8, each rounded.
QRect MapDialogRect(const QRect &dialogUnits, const DialogBaseUnits &units);

// Creates the controls of `dialog` inside `window` in template order (which
// is the tab order), each named after its template entry and carrying its id
// in the property "controlId"; fixes the window's size and sets its caption.
void BuildDialog(QDialog *window, const res::DialogTemplate &dialog);

// The control with template id `id` inside `window`, or nullptr.
QWidget *GetDlgItem(const QWidget *window, int id);

} // namespace torvane
