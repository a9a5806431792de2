#pragma once
// The folder chooser of the Browse button, over the core's dialog interface
// so that tests can answer it.

#include <QString>

class QWidget;

namespace torvane {

class CFolderDialog {
public:
    // Loads the title, "Current Selection", translated. The chooser is
    // parented to the active window by the dialog interface.
    explicit CFolderDialog(QWidget *parent = nullptr);
    virtual ~CFolderDialog() = default;

    // Runs the chooser; IDOK with a chosen folder, else IDCANCEL.
    virtual int DoModal();
    // The chosen folder exactly as the chooser returned it.
    QString GetFolderPath() const { return m_strFolderPath; }
    QString title() const { return m_strTitle; }

private:
    QString m_strTitle;
    QString m_strFolderPath;
};

} // namespace torvane
