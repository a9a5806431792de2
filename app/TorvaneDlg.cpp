#include "app/TorvaneDlg.h"

#include "app/AboutDlg.h"
#include "app/BackgroundImport.h"
#include "app/BundleExport.h"
#include "app/DialogBuilder.h"
#include "app/ExListBox.h"
#include "app/FolderDialog.h"
#include "app/ImportFilter.h"
#include "app/ListBoxEntrySource.h"
#include "app/PreviewNeededFiles.h"
#include "app/ResourcePictures.h"
#include "app/SourceReportBoxes.h"
#include "output/SourceNaming.h"
#include "common/StopRequest.h"
#include "common/UserDialogs.h"
#include "discovery/ImportRoute.h"
#include "discovery/MovieNeeds.h"
#include "i18n/LangManager.h"
#include "i18n/StringTable.h"
#include "i18n/widgets/WindowTranslation.h"
#include "output/ExtractMovies.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>

namespace torvane {

namespace {

constexpr int IDC_IMPORT = 1000;
constexpr int IDC_MOVIES = 1001;
constexpr int IDC_EXTRACT = 1002;
constexpr int IDC_PREVIEW = 1007;
constexpr int IDC_BROWSE = 1012;
constexpr int IDC_DESTINATION = 1013;
constexpr int kValueLabels[] = {1015, 1016, 1017, 1018, 1019, 1020};
constexpr int IDC_PACKED_NOTE = 1022;

bool PathFileExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

// The texts of the six value labels for a movie, in label order.
QStringList MovieFacts(const swf_headinf &info)
{
    QString compressed;
    LoadTranslatedString(compressed, info.compressed() ? IDS_TRUE : IDS_FALSE);
    // Twips to pixels truncate toward zero; only the far corner counts.
    return {QString::asprintf("%d.0", info.version),
            QString::asprintf("%d", info.file_length),
            compressed,
            QString::asprintf("%dx%d", info.x_max / 20, info.y_max / 20),
            QString::asprintf("%d", info.frame_rate),
            QString::asprintf("%d", info.frame_count)};
}

// The facts area's line for binary data a loader hides and no scheme
// opened: a collector knows where to look, though nothing is listed.
QString PackedNote(const embed_headinf &record)
{
    if (record.packed_unknown.isEmpty())
        return {};
    QStringList ids;
    for (const int id : record.packed_unknown)
        ids.append(QString::number(id));
    QString text;
    LoadTranslatedString(text, IDS_PACKED_UNKNOWN);
    return QString(text).replace(QLatin1String("%s"), ids.join(QStringLiteral(", ")));
}

} // namespace

CTorvaneDlg::CTorvaneDlg(QWidget *parent) : QDialog(parent), m_hIcon(ApplicationIcon())
{
    BuildDialog(this, res::kMainDialog);
    m_lstMovies = qobject_cast<CExListBox *>(GetDlgItem(this, IDC_MOVIES));
    m_btnBrowse = qobject_cast<QPushButton *>(GetDlgItem(this, IDC_BROWSE));
    connect(qobject_cast<QPushButton *>(GetDlgItem(this, IDC_IMPORT)), &QPushButton::clicked, this,
            &CTorvaneDlg::OnImport);
    connect(m_lstMovies, &CExListBox::selChange, this, &CTorvaneDlg::OnSelChangeMovies);
    connect(qobject_cast<QPushButton *>(GetDlgItem(this, IDC_EXTRACT)), &QPushButton::clicked,
            this, &CTorvaneDlg::OnExtract);
    connect(m_btnBrowse, &QPushButton::clicked, this, &CTorvaneDlg::OnBrowse);
}

CTorvaneDlg::~CTorvaneDlg() = default;

bool CTorvaneDlg::OnInitDialog()
{
    setAcceptDrops(true);
    setWindowIcon(m_hIcon);
    TranslateWindow(this);
    GetDlgItem(this, IDC_EXTRACT)->setEnabled(false);
    QString unknown;
    LoadTranslatedString(unknown, IDS_UNKNOWN);
    for (const int id : kValueLabels)
        qobject_cast<QLabel *>(GetDlgItem(this, id))->setText(unknown);
    qobject_cast<QLabel *>(GetDlgItem(this, IDC_PACKED_NOTE))->setWordWrap(true);
    const QPixmap folder = FolderPicture();
    m_btnBrowse->setIcon(folder);
    m_btnBrowse->setIconSize(folder.size().boundedTo(m_btnBrowse->size() - QSize(4, 4)));
    // A source named on the command line that cannot be opened is told why,
    // as the command line tells it; one that holds no movie is told as the
    // Import button tells it; a cancelled import is not told.
    if (m_strOpenPath.isEmpty() || TellWhyUnopenable(m_strOpenPath))
        return true;
    if (OpenExeSource(m_strOpenPath) && m_movies.isEmpty())
        ReportNoMoviesFound();
    return true;
}

QLineEdit *CTorvaneDlg::destinationEdit() const
{
    return qobject_cast<QLineEdit *>(GetDlgItem(this, IDC_DESTINATION));
}

QRect CTorvaneDlg::PreviewArea() const
{
    return GetDlgItem(this, IDC_PREVIEW)->geometry();
}

bool CTorvaneDlg::OpenRarSource(QString path)
{
    return OpenSource(path, DiscoveryRoute::Rar);
}

bool CTorvaneDlg::OpenExeSource(QString path)
{
    return OpenSource(path, DiscoveryRoute::Exe);
}

bool CTorvaneDlg::OpenSource(const QString &givenPath, DiscoveryRoute route)
{
    // A relative path would propose a relative destination, which the
    // folder creation refuses.
    const QString path = QFileInfo(givenPath).absoluteFilePath();
    if (QFileInfo(path).isDir())
        return ImportSource(path, [&](OpenedSources &opened) { DiscoverFolder(path, opened); });
    return ImportSource(path, [&](OpenedSources &opened) { DiscoverBy(route, path, opened); });
}

bool CTorvaneDlg::ImportSource(const QString &path, const std::function<void(OpenedSources &)> &discover)
{
    // The window keeps what it shows until the import is over: a cancelled
    // one leaves it as it was.
    OpenedSources opened;
    m_importing = true;
    m_strLastFolder = QFileInfo(path).isDir() ? path : QFileInfo(path).absolutePath();
    const bool completed = RunImportInBackground(this, path, [&] { discover(opened); });
    m_importing = false;
    if (!completed) {
        ClearMovieList(&opened.movies);
        return false;
    }
    ShowSourceReport(opened.report);
    EmptySource();
    m_movies = std::move(opened.movies);
    m_parts = std::move(opened.parts);
    ShowSourceMovies(path);
    return true;
}

void CTorvaneDlg::EmptySource()
{
    while (m_lstMovies->GetCount() != 0)
        m_lstMovies->DeleteString(0);
    ClearMovieList(&m_movies);
    m_parts.clear();
}

void CTorvaneDlg::ShowSourceMovies(const QString &path)
{
    if (m_movies.isEmpty())
        return;

    GetDlgItem(this, IDC_EXTRACT)->setEnabled(true);
    for (const SourcePart &part : m_parts) {
        for (qsizetype i = part.first; i < part.first + part.count; ++i) {
            const int entry = m_lstMovies->AddEntry(PartEntryName(part, i));
            if (entry < 0)
                continue;
            // Record addresses stay valid until the next ClearMovieList.
            m_lstMovies->SetItemData(entry, reinterpret_cast<quintptr>(m_movies.data() + i));
            QString detail = PartEntryDetail(part, m_movies[i]);
            // What the movie needs and is nowhere beside it: the preview and a
            // bundle go without it.
            for (const NeededFile &need : ResolveMovieNeeds(part.path, m_movies, i, part.members).files) {
                if (!need.found && !need.remote)
                    detail += (detail.isEmpty() ? QString() : QStringLiteral("\n")) + QStringLiteral("missing ") + need.ref;
            }
            m_lstMovies->SetToolTipDetail(entry, detail);
            m_lstMovies->SetCheck(entry, 1);
        }
    }
    m_strSourcePath = path;
    destinationEdit()->setText(DefaultDestination(path));
}

void CTorvaneDlg::OnImport()
{
    const QString initialName =
        m_strLastFolder.isEmpty() ? QStringLiteral("*.exe") : m_strLastFolder + QStringLiteral("/*.exe");
    const QString path = Dialogs().getOpenFileName(initialName, ImportFilter(), QStringLiteral("exe"));
    if (path.isEmpty())
        return;
    if (!m_strSourcePath.isEmpty() && m_strSourcePath == path && m_lstMovies->GetCount() > 0)
        return;
    if (!PathFileExists(path))
        return;

    // Each route opens the source afresh: the RAR route's, then (when that
    // found nothing) the plain scan's.
    const bool completed = ImportSource(path, [&](OpenedSources &opened) { DiscoverForImport(path, opened); });
    if (!completed)
        return;
    if (!m_movies.isEmpty()) {
        m_lstMovies->SetCurSel(0);
        OnSelChangeMovies();
        return;
    }

    ReportNoMoviesFound();
    if (m_wndFlash.IsWindow())
        m_wndFlash.DestroyWindow();
}

void CTorvaneDlg::ReportNoMoviesFound()
{
    QString text;
    LoadTranslatedString(text, IDS_NO_SWF_FOUND);
    Dialogs().messageBox(text, MB_OK);
}

void CTorvaneDlg::OnDropFiles(const QString &firstDroppedFile)
{
    m_strOpenPath = firstDroppedFile;
    if (PathFileExists(m_strOpenPath))
        OpenExeSource(m_strOpenPath);
}

void CTorvaneDlg::OnSelChangeMovies()
{
    const int selected = m_lstMovies->GetCurSel();
    if (selected < 0)
        return;

    bool anyTicked = false;
    for (int i = 0; i < m_lstMovies->GetCount(); ++i) {
        if (m_lstMovies->GetCheck(i) != 0) {
            anyTicked = true;
            break;
        }
    }
    GetDlgItem(this, IDC_EXTRACT)->setEnabled(anyTicked);

    const auto *record = reinterpret_cast<const embed_headinf *>(m_lstMovies->GetItemData(selected));
    if (!record)
        return;
    const QStringList facts = MovieFacts(record->info);
    for (int i = 0; i < facts.size(); ++i)
        qobject_cast<QLabel *>(GetDlgItem(this, kValueLabels[i]))->setText(facts[i]);
    qobject_cast<QLabel *>(GetDlgItem(this, IDC_PACKED_NOTE))->setText(PackedNote(*record));

    if (m_wndFlash.IsWindow())
        m_wndFlash.DestroyWindow();
    m_wndFlash.Create(this, PreviewArea());
    const qsizetype index = record - m_movies.constData();
    const SourcePart *part = PartOf(m_parts, index);
    // The only warning a listed movie gets is for length fields that lie.
    m_wndFlash.SetMovie(record->temp_path,
                        part ? PreviewFilesOf(part->path, m_movies, index, part->members) : PreviewFiles(),
                        !record->warnings.isEmpty());
    m_wndFlash.SetBackgroundColor(0xFFFFFF);
    m_wndFlash.SetZoomRect(0, 0, record->info.x_max, record->info.y_max);
}

void CTorvaneDlg::OnExtract()
{
    const ListBoxEntrySource entries(*m_lstMovies, *destinationEdit());
    RunExtractCommand(entries);
}

void CTorvaneDlg::OnBrowse()
{
    CFolderDialog dialog(this);
    if (dialog.DoModal() == IDOK)
        destinationEdit()->setText(dialog.GetFolderPath());
}

void CTorvaneDlg::OnSysCommand(int id)
{
    if ((id & 0xFFF0) != IDM_ABOUTBOX)
        return;
    CAboutDlg about(this);
    about.OnInitDialog();
    about.exec();
}

void CTorvaneDlg::OnExportBundle()
{
    const int selected = m_lstMovies->GetCurSel();
    const auto *record = selected < 0 ? nullptr : reinterpret_cast<const embed_headinf *>(m_lstMovies->GetItemData(selected));
    if (!record)
        return;
    const qsizetype index = record - m_movies.constData();
    if (const SourcePart *part = PartOf(m_parts, index)) {
        // Like an import, the export reads the list on a worker: the window
        // stays until it is over.
        m_importing = true;
        ExportBundle(this, part->path, m_movies, index, part->members);
        m_importing = false;
    }
}

void CTorvaneDlg::OnClose()
{
    ClearMovieList(&m_movies);
}

void CTorvaneDlg::reject()
{
    if (m_importing) {
        RequestStop();  // the import ends first; the window stays
        return;
    }
    // Escape ends the window without a close request; the temporary movie
    // files must not outlive it on that path either.
    OnClose();
    QDialog::reject();
}

QMenu *CTorvaneDlg::CreateWindowMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("windowMenu"));
    QAction *bundle = menu->addAction(ExportBundleText(), this, [this] { OnExportBundle(); });
    bundle->setObjectName(QStringLiteral("exportBundleAction"));
    bundle->setEnabled(m_lstMovies->GetCurSel() >= 0 && !m_importing);
    QString about;
    LoadTranslatedString(about, IDS_ABOUTBOX);
    if (!about.isEmpty()) {
        menu->addSeparator();
        QAction *action = menu->addAction(about, this, [this] { OnSysCommand(IDM_ABOUTBOX); });
        action->setData(IDM_ABOUTBOX);
    }
    return menu;
}

// Children are clipped, so the fill never covers the player where one exists.
void CTorvaneDlg::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(PreviewArea(), Qt::white);
}

void CTorvaneDlg::closeEvent(QCloseEvent *event)
{
    if (m_importing) {
        RequestStop();  // the import ends first; the window stays
        event->ignore();
        return;
    }
    OnClose();
    QDialog::closeEvent(event);
}

void CTorvaneDlg::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnOK();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CTorvaneDlg::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = CreateWindowMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void CTorvaneDlg::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CTorvaneDlg::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first dropped file counts, and its whole path: a path is not
    // cut to a fixed buffer here.
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    event->acceptProposedAction();
    OnDropFiles(urls.first().toLocalFile());
}

} // namespace torvane
