#include "app/preview/PreviewHost.h"

#include "common/ProgramFolder.h"

#include "app/preview/PlayableMovie.h"
#include "app/preview/PreviewLog.h"
#include "app/preview/PreviewPage.h"
#include "app/preview/PreviewSchemeHandler.h"
#include "app/preview/PreviewStartup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrlQuery>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <algorithm>
#include <cmath>
#include <utility>

// The page's files are compiled into this static library; their resource
// registration is not pulled in by itself.
static void initPreviewResources()
{
    Q_INIT_RESOURCE(preview);
}

namespace torvane::preview {
namespace {

PreviewHost *s_pHost = nullptr;
bool s_bUnusable = false;

// Resident memory of one process from /proc, in bytes; 0 when unknown.
qint64 residentBytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (pid <= 0 || !status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// A renderer that died this often in a row means the engine cannot run here.
constexpr int kMaxRestarts = 3;

// The movie's frame inside the view, fitted and centred as the page fits it.
QRect FittedFrame(QSize area, double frameWidth, double frameHeight)
{
    if (frameWidth <= 0 || frameHeight <= 0)
        return QRect(QPoint(0, 0), area);
    const double scale = std::min(area.width() / frameWidth, area.height() / frameHeight);
    const QSize size(std::max(1, int(std::lround(frameWidth * scale))), std::max(1, int(std::lround(frameHeight * scale))));
    return QRect(QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size);
}

// True when every pixel of `frame` in `image` (the frame's edge left out,
// where scaling blends it with the page) has one colour: the movie's
// background and nothing on it.
bool ShowsOneColour(const QImage &image, const QRect &frame)
{
    const QRect inner = frame.adjusted(1, 1, -1, -1).intersected(image.rect());
    if (inner.isEmpty())
        return false;
    const QRgb first = image.pixel(inner.topLeft());
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        for (int x = inner.left(); x <= inner.right(); ++x) {
            if (image.pixel(x, y) != first)
                return false;
        }
    }
    return true;
}

} // namespace

QString PreviewHost::ruffleDir()
{
    return QDir(DataFolder()).filePath(QStringLiteral("ruffle"));
}

PreviewHost *PreviewHost::instance()
{
    if (s_pHost || s_bUnusable)
        return s_pHost;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())
        || !QFileInfo(QDir(ruffleDir()).filePath(QStringLiteral("ruffle.js"))).isFile()) {
        s_bUnusable = true;
        return nullptr;
    }
    TellWhenUnsandboxed();
    s_pHost = new PreviewHost;
    // Runs before Qt WebEngine's own clean-up, which was registered when the
    // profile started it: pages and profile must go while the engine lives.
    qAddPostRoutine(&PreviewHost::destroyInstance);
    return s_pHost;
}

PreviewHost *PreviewHost::existing()
{
    return s_pHost;
}

void PreviewHost::destroyInstance()
{
    delete s_pHost;
    s_pHost = nullptr;
    s_bUnusable = true;
}

PreviewHost::PreviewHost(QObject *parent) : QObject(parent)
{
    initPreviewResources();
    m_drawnCheck.setSingleShot(true);
    connect(&m_drawnCheck, &QTimer::timeout, this, &PreviewHost::checkDrawn);
    m_pHandler = new PreviewSchemeHandler(ruffleDir(), this);
    connect(m_pHandler, &PreviewSchemeHandler::pageEvent, this, &PreviewHost::onPageEvent);
    m_pProfile = CreatePreviewProfile(m_pHandler, this);
    m_current = newSlot();
}

PreviewHost::~PreviewHost()
{
    // A page going away may still start a request on the way out: its
    // events must not reach a host whose pages are half deleted.
    m_pHandler->disconnect(this);
    if (m_pView)
        m_pView->disconnect(this);
    delete m_pView;
    delete std::exchange(m_spare.page, nullptr);
    delete std::exchange(m_current.page, nullptr);
    delete m_pProfile;
}

PreviewHost::Slot PreviewHost::newSlot()
{
    Slot slot;
    slot.page = new PreviewPage(m_pProfile, m_nNextPageId++, this);
    PreviewPage *page = slot.page;
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this, page](QWebEnginePage::RenderProcessTerminationStatus status) {
                qCDebug(lcPreview) << "renderer of page" << page->pageId() << "ended:" << status;
                if (status != QWebEnginePage::NormalTerminationStatus)
                    onRendererGone(page);
            });
    connect(page, &QWebEnginePage::loadFinished, this, [page](bool ok) {
        qCDebug(lcPreview) << "page" << page->pageId() << "loaded:" << ok;
    });
    connect(page, &QWebEnginePage::loadingChanged, this, [](const QWebEngineLoadingInfo &info) {
        if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
            qCDebug(lcPreview) << "loading" << info.url() << "failed:" << info.errorString();
    });
    page->load(PreviewSchemeHandler::pageUrl(page->pageId()));
    return slot;
}

// The page may be the sender of the signal being handled, so it goes later.
void PreviewHost::dropSlot(Slot &slot)
{
    if (slot.page) {
        slot.page->disconnect(this);
        slot.page->deleteLater();
    }
    slot = Slot();
}

bool PreviewHost::isReady() const
{
    return m_current.ready;
}

qint64 PreviewHost::rendererPid() const
{
    return m_current.page ? m_current.page->renderProcessPid() : 0;
}

QWebEnginePage *PreviewHost::page() const
{
    return m_current.page;
}

QWidget *PreviewHost::attach(const void *owner, QWidget *parent, const QRect &rect)
{
    if (m_spare.ready)
        swapInSpare();
    if (!m_pView) {
        m_pView = new QWebEngineView(parent);
        m_pView->setContextMenuPolicy(Qt::NoContextMenu);
        m_pView->setAcceptDrops(false);
        m_pView->setFocusPolicy(Qt::ClickFocus); // movies may take keys once clicked
        m_pView->setPage(m_current.page);
        // A window closed with the player in it takes the view along; the
        // movie stops with it, and the next window gets a new view.
        connect(m_pView, &QObject::destroyed, this, [this] {
            m_pView.clear();
            unload();
        });
    } else if (m_pView->parentWidget() != parent) {
        m_pView->setParent(parent);
    }
    m_pOwner = owner;
    m_pView->setGeometry(rect);
    m_pView->show();
    m_pView->raise();
    return m_pView;
}

void PreviewHost::detach(const void *owner)
{
    if (owner != m_pOwner)
        return;
    if (m_pView)
        m_pView->hide();
    unload();
}

void PreviewHost::unload()
{
    m_drawnCheck.stop();
    setNotice(Notice::None);
    m_pOwner = nullptr;
    m_bHaveMovie = false;
    m_bPlayPending = false;
    m_bMetadata = false;
    m_movie.clear();
    m_pHandler->clearMovie();
    if (m_current.page && m_current.ready)
        m_current.page->runJavaScript(QStringLiteral("torvane.stop()"));
    if (m_spare.ready)
        swapInSpare();
}

bool PreviewHost::isAttachedTo(const void *owner) const
{
    return owner && owner == m_pOwner && m_pView;
}

QWidget *PreviewHost::view() const
{
    return m_pOwner ? m_pView.data() : nullptr;
}

void PreviewHost::setMovie(const QString &path, const PreviewFiles &files, bool headerLies)
{
    m_files = files;
    QFile file(path);
    // An unreadable file plays as nothing: the area stays white.
    PlayableMovie movie = PlayableMovieOf(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), headerLies);
    if (movie.scaleform) {
        m_bHaveMovie = false;
        showInsteadOfPlaying(Notice::Scaleform, QStringLiteral("Scaleform movies are not Flash movies Ruffle plays"));
        return;
    }
    m_movie = std::move(movie.bytes);
    m_bHaveMovie = true;
    m_bPlayPending = true;
    m_bMetadata = false;
    schedulePlay();
}

void PreviewHost::setBackgroundColor(long color)
{
    m_strBackground = QStringLiteral("#%1").arg(static_cast<unsigned long>(color) & 0xFFFFFFu, 6,
                                                16, QLatin1Char('0'));
}

void PreviewHost::setFrameSize(double width, double height)
{
    m_dFrameWidth = width;
    m_dFrameHeight = height;
}

// The selection handler sets movie, colour and frame one after the other;
// the player is made once, after all three.
void PreviewHost::schedulePlay()
{
    if (m_bPlayScheduled)
        return;
    m_bPlayScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_bPlayScheduled = false;
        play();
    });
}

void PreviewHost::play()
{
    if (!m_bPlayPending || !m_current.page || !m_current.ready)
        return;
    m_bPlayPending = false;
    m_drawnCheck.stop();
    setNotice(Notice::None);
    if (m_movie.isEmpty()) {
        // Nothing to play (the file was gone or unreadable).
        showInsteadOfPlaying(Notice::CannotPlay, QStringLiteral("the movie's file could not be read"));
        emit playFailed();
        return;
    }
    const QUrl url = m_pHandler->setMovie(m_movie, m_files);
    QJsonObject options;
    options.insert(QStringLiteral("generation"), ++m_nGeneration);
    options.insert(QStringLiteral("url"), url.toString());
    options.insert(QStringLiteral("backgroundColor"), m_strBackground);
    options.insert(QStringLiteral("frameWidth"), m_dFrameWidth);
    options.insert(QStringLiteral("frameHeight"), m_dFrameHeight);
    const QString json = QString::fromUtf8(QJsonDocument(options).toJson(QJsonDocument::Compact));
    m_current.page->runJavaScript(QStringLiteral("torvane.play(%1)").arg(json));
    ++m_nMoviesOnPage;
    recycleIfDue();
}

void PreviewHost::recycleIfDue()
{
    if (m_spare.page)
        return;
    if (m_nMoviesOnPage >= kMoviesPerPage || residentBytes(rendererPid()) > kRendererMemoryLimit)
        m_spare = newSlot();
}

// The fresh page takes over between two movies, so nobody sees the change.
void PreviewHost::swapInSpare()
{
    Slot old = m_current;
    m_current = m_spare;
    m_spare = Slot();
    if (m_pView)
        m_pView->setPage(m_current.page);
    dropSlot(old);
    m_nMoviesOnPage = 0;
    ++m_nPageSwaps;
}

void PreviewHost::onPageEvent(const QString &kind, const QUrlQuery &values)
{
    qCDebug(lcPreview) << "event" << kind << values.toString();
    const int pageId = values.queryItemValue(QStringLiteral("page")).toInt();
    const bool fromCurrent = m_current.page && m_current.page->pageId() == pageId;
    const bool fromSpare = m_spare.page && m_spare.page->pageId() == pageId;
    // A page can play once it is loaded ("ready"); a spare page takes over
    // only when Ruffle is compiled in it too ("warm"), so that the switch
    // stays quick.
    if (kind == QLatin1String("ready")) {
        if (fromCurrent) {
            m_current.ready = true;
            m_nRestarts = 0;
            emit ready();
            play();
        }
        return;
    }
    if (kind == QLatin1String("warm")) {
        if (fromSpare) {
            m_spare.ready = true;
            if (!m_pOwner)
                swapInSpare();
        }
        return;
    }
    if (!fromCurrent
        || values.queryItemValue(QStringLiteral("generation")).toInt() != m_nGeneration)
        return;
    if (kind == QLatin1String("metadata")) {
        m_bMetadata = true;
        // The page fits the movie by the frame its header states.
        const double width = values.queryItemValue(QStringLiteral("width")).toDouble();
        const double height = values.queryItemValue(QStringLiteral("height")).toDouble();
        if (width > 0 && height > 0)
            setFrameSize(width, height);
        m_drawnCheck.start(kNothingDrawnMs);
        emit metadataLoaded(int(width), int(height));
    } else if (kind == QLatin1String("failed")) {
        m_drawnCheck.stop();
        // The page's query writes a space as "+" and a "+" as "%2B".
        QUrlQuery reason(values.query(QUrl::FullyEncoded).replace(u'+', QStringLiteral("%20")));
        setNotice(Notice::CannotPlay,
                  QStringLiteral("Ruffle: ") + reason.queryItemValue(QStringLiteral("reason"), QUrl::FullyDecoded));
        emit playFailed();
    }
}

// A crashed renderer leaves an empty view: start a fresh page and play the
// current movie again on it, unless the engine keeps failing.
void PreviewHost::onRendererGone(PreviewPage *page)
{
    if (m_spare.page == page) {
        dropSlot(m_spare);
        return;
    }
    if (m_current.page != page)
        return;
    if (++m_nRestarts > kMaxRestarts) {
        m_current.ready = false;
        if (m_pView)
            m_pView->hide();
        return;
    }
    Slot dead = m_current;
    m_current = newSlot();
    if (m_pView)
        m_pView->setPage(m_current.page);
    dropSlot(dead);
    m_bPlayPending = m_bHaveMovie;
}

void PreviewHost::showInsteadOfPlaying(Notice notice, const QString &why)
{
    m_bPlayPending = false;
    m_bMetadata = false;
    m_drawnCheck.stop();
    m_movie.clear();
    m_pHandler->clearMovie();
    if (m_current.page && m_current.ready)
        m_current.page->runJavaScript(QStringLiteral("torvane.stop()"));
    setNotice(notice, why);
}

void PreviewHost::setNotice(Notice notice, const QString &why)
{
    if (notice == m_notice)
        return;
    m_notice = notice;
    if (notice != Notice::None)
        qCWarning(lcPreview).noquote() << "the preview shows words instead of the movie:" << why;
    emit noticeChanged(notice);
}

// Ruffle says nothing about a movie that loads and then draws nothing (one
// waiting for files it cannot have, a format it only half knows): the view
// itself is looked at.
void PreviewHost::checkDrawn()
{
    if (!m_bMetadata || !m_pOwner || !m_pView || !m_pView->isVisible())
        return;
    const QImage shot = m_pView->grab().toImage();
    if (!shot.isNull()) {
        const bool blank = ShowsOneColour(shot, FittedFrame(shot.size(), m_dFrameWidth, m_dFrameHeight));
        if (blank)
            setNotice(Notice::NothingDrawn, QStringLiteral("the movie has drawn nothing %1 ms after it loaded")
                                                .arg(kNothingDrawnMs));
        else if (m_notice == Notice::NothingDrawn)
            setNotice(Notice::None);
    }
    m_drawnCheck.start(kDrawnCheckMs);
}

} // namespace torvane::preview
