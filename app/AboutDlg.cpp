/*
 * Builds the box from its template and lets the push button with id 1, if there is one, close it
 * as accepted; translation is a separate later step, OnInitDialog.
 */
#include "app/AboutDlg.h"

#include "app/DialogBuilder.h"
#include "app/ResourcePictures.h"
#include "i18n/widgets/WindowTranslation.h"

#include <QPushButton>

namespace torvane {

CAboutDlg::CAboutDlg(QWidget *parent) : QDialog(parent)
{
    BuildDialog(this, res::kAboutDialog);
    setWindowIcon(ApplicationIcon());
    if (auto *ok = qobject_cast<QPushButton *>(GetDlgItem(this, 1)))
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

bool CAboutDlg::OnInitDialog()
{
    TranslateWindow(this);
    return true;
}

} // namespace torvane
