#pragma once
// The About box: the application's icon, name and version.

#include <QDialog>

namespace torvane {

class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget *parent = nullptr);
    // Translates the box; run before it shows.
    bool OnInitDialog();
};

} // namespace torvane
