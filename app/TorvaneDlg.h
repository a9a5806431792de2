#pragma once
// The main window: the movie list, the facts of the selected movie, its
// preview, and the Import, Extract and Browse commands.

#include "app/OpenedSources.h"
#include "app/ShockwaveFlash.h"
#include "discovery/ImportRoute.h"
#include "discovery/MemberCatalogue.h"
#include "movies/MovieRecord.h"

#include <QDialog>
#include <QIcon>
#include <QString>

#include <functional>

class QLineEdit;
class QMenu;
class QPushButton;

namespace torvane {

class CExListBox;

// Command id of the About entry of the window's menu.
inline constexpr int IDM_ABOUTBOX = 0x0010;

class CTorvaneDlg : public QDialog {
    Q_OBJECT

public:
    explicit CTorvaneDlg(QWidget *parent = nullptr);
    ~CTorvaneDlg() override;

    // Translates the window, sets its start state and opens m_strOpenPath
    // when it names something that exists. Run once, before the window shows.
    bool OnInitDialog();

    // Command handlers.
    void OnImport();
    void OnDropFiles(const QString &firstDroppedFile);
    void OnSelChangeMovies();
    void OnExtract();
    void OnBrowse();
    void OnSysCommand(int id);
    // Enter: nothing happens.
    void OnOK() {}
    // The close request: the movie list and its temporary files go.
    void OnClose();

    // Import `path` off the UI thread; false when the import was cancelled
    // (the window is then as it was).
    bool OpenRarSource(QString path);
    bool OpenExeSource(QString path);

    // The area the preview occupies, in the window's client coordinates.
    QRect PreviewArea() const;
    // The window's menu (its context menu, standing in for the system menu
    // that Qt cannot extend): "Export Bundle…" for the selected movie, the
    // About entry last, after a separator.
    QMenu *CreateWindowMenu();
    void OnExportBundle();

    QIcon m_hIcon;
    CExListBox *m_lstMovies = nullptr;
    MovieList m_movies;
    // The container members the source's walk visited: where the files its
    // movies need are found.
    QList<SourcePart> m_parts;  // where each run of m_movies came from
    QString m_strSourcePath;
    QString m_strOpenPath;
    CShockwaveflash1 m_wndFlash;
    QPushButton *m_btnBrowse = nullptr;

public slots:
    void reject() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // A folder opens every file in it, whatever the route.
    bool OpenSource(const QString &givenPath, DiscoveryRoute route);
    // Runs `discover` into movies and a report of their own off the UI
    // thread; when it completes, the window shows the report's problems and
    // then those movies instead of its own. False when the import was
    // cancelled: the window stays as it was, and nothing is told.
    bool ImportSource(const QString &path, const std::function<void(OpenedSources &)> &discover);
    // Empties the list box and the movie list (and its temporary files).
    void EmptySource();
    // Lists the movies of `path` (each named after its part) and proposes
    // its destination; does nothing when discovery found none.
    void ShowSourceMovies(const QString &path);
    // "No SWF Files Were Found." in a message box.
    void ReportNoMoviesFound();
    // An import or a bundle export is running: the window stays until it ends.
    bool m_importing = false;
    // Where the Import dialog opens: the folder of the last source opened.
    QString m_strLastFolder;
    QLineEdit *destinationEdit() const;
};

} // namespace torvane
