// The preview player: Ruffle in the shared web view of PreviewHost.
#include "app/ShockwaveFlash.h"

#include "app/preview/PreviewHost.h"
#include "app/preview/PreviewStartup.h"
#include "i18n/LangManager.h"
#include "i18n/StringTable.h"

#include <QLabel>
#include <QPointer>

#if defined(__SANITIZE_ADDRESS__)
// Chromium inside Qt WebEngine deletes one of its own objects through a
// pointer of another size when a page goes; that is not ours to fix, so a
// sanitized program with the player does not stop there.
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif

namespace torvane {
namespace {

// The web engine's flags and our URL scheme must be in place before the
// application object exists; every program with the player gets them here.
const bool s_bWebEnginePrepared = [] {
    preview::PrepareWebEngine();
    return true;
}();

} // namespace

namespace {

QString NoticeText(preview::PreviewHost::Notice notice)
{
    QString text;
    if (notice == preview::PreviewHost::Notice::CannotPlay)
        LoadTranslatedString(text, IDS_PREVIEW_CANNOT_PLAY);
    else if (notice == preview::PreviewHost::Notice::NothingDrawn)
        LoadTranslatedString(text, IDS_PREVIEW_SHOWS_NOTHING);
    else if (notice == preview::PreviewHost::Notice::Scaleform)
        LoadTranslatedString(text, IDS_PREVIEW_SCALEFORM);
    return text;
}

} // namespace

// The player's state lives in the shared PreviewHost; this one keeps the
// words the area shows when the movie cannot be seen.
struct CShockwaveflash1::Impl {
    QPointer<QLabel> notice;
    QMetaObject::Connection noticeChanged;

    void show(preview::PreviewHost::Notice what)
    {
        if (!notice)
            return;
        notice->setText(NoticeText(what));
        notice->setVisible(what != preview::PreviewHost::Notice::None);
        notice->raise();
    }
    void remove()
    {
        QObject::disconnect(noticeChanged);
        delete notice;
    }
};

CShockwaveflash1::CShockwaveflash1() : m_impl(std::make_unique<Impl>()) {}

CShockwaveflash1::~CShockwaveflash1()
{
    DestroyWindow();
}

void CShockwaveflash1::WarmUp()
{
    preview::PreviewHost::instance();
}

bool CShockwaveflash1::Create(QWidget *parent, const QRect &rect)
{
    preview::PreviewHost *host = preview::PreviewHost::instance();
    if (!host || !parent)
        return false;
    if (!host->attach(this, parent, rect))
        return false;
    m_impl->remove();
    auto *notice = new QLabel(parent);
    notice->setObjectName(QStringLiteral("previewNotice"));
    notice->setTextFormat(Qt::PlainText);
    notice->setAlignment(Qt::AlignCenter);
    notice->setWordWrap(true);
    notice->setAutoFillBackground(true);
    notice->setAttribute(Qt::WA_TransparentForMouseEvents);
    notice->setGeometry(rect);
    m_impl->notice = notice;
    m_impl->noticeChanged = QObject::connect(host, &preview::PreviewHost::noticeChanged, notice,
                                             [impl = m_impl.get()](preview::PreviewHost::Notice what) { impl->show(what); });
    m_impl->show(host->notice());
    return true;
}

bool CShockwaveflash1::IsWindow() const
{
    preview::PreviewHost *host = preview::PreviewHost::existing();
    return host && host->isAttachedTo(this);
}

void CShockwaveflash1::DestroyWindow()
{
    m_impl->remove();
    if (preview::PreviewHost *host = preview::PreviewHost::existing())
        host->detach(this);
}

QWidget *CShockwaveflash1::window() const
{
    return IsWindow() ? preview::PreviewHost::existing()->view() : nullptr;
}

void CShockwaveflash1::SetMovie(const QString &path, const PreviewFiles &files, bool headerLies)
{
    if (IsWindow())
        preview::PreviewHost::existing()->setMovie(path, files, headerLies);
}

void CShockwaveflash1::SetBackgroundColor(long color)
{
    if (IsWindow())
        preview::PreviewHost::existing()->setBackgroundColor(color);
}

void CShockwaveflash1::SetZoomRect(long left, long top, long right, long bottom)
{
    // Twips to pixels; only the frame's proportions matter for the fit.
    if (IsWindow())
        preview::PreviewHost::existing()->setFrameSize(static_cast<double>(right - left) / 20.0,
                                                       static_cast<double>(bottom - top) / 20.0);
}

} // namespace torvane
