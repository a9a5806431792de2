// The preview player: Ruffle in the shared web view of PreviewHost.
#include "app/ShockwaveFlash.h"

#include "app/preview/PreviewHost.h"
#include "app/preview/PreviewStartup.h"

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

// The player's state lives in the shared PreviewHost: nothing of its own.
struct CShockwaveflash1::Impl {};

CShockwaveflash1::CShockwaveflash1() = default;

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
    return host->attach(this, parent, rect) != nullptr;
}

bool CShockwaveflash1::IsWindow() const
{
    preview::PreviewHost *host = preview::PreviewHost::existing();
    return host && host->isAttachedTo(this);
}

void CShockwaveflash1::DestroyWindow()
{
    if (preview::PreviewHost *host = preview::PreviewHost::existing())
        host->detach(this);
}

QWidget *CShockwaveflash1::window() const
{
    return IsWindow() ? preview::PreviewHost::existing()->view() : nullptr;
}

void CShockwaveflash1::SetMovie(const QString &path, const PreviewFiles &files)
{
    if (IsWindow())
        preview::PreviewHost::existing()->setMovie(path, files);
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
