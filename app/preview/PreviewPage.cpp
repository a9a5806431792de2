/*
 * Sets up the web engine's side of the preview: a profile kept in memory, a request filter and a
 * page that stays at its own address. The profile carries the scheme handler and the filter, so
 * both apply to each page created with it. A page gets its id at construction and checks
 * navigations against the address built from that id, while what its scripts print goes to the
 * debug log.
 */
#include "app/preview/PreviewPage.h"

#include "app/preview/PreviewLog.h"

#include "app/preview/PreviewSchemeHandler.h"
#include "app/preview/PreviewStartup.h"

#include <QColor>
#include <QLoggingCategory>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>

namespace torvane::preview {

void PreviewRequestGuard::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    const QString scheme = info.requestUrl().scheme();
    // QUrl gives the scheme in lower case, so a plain comparison is enough. A request in our
    // scheme goes on to the scheme handler, while an https one ends here.
    if (scheme != QLatin1String(kScheme) && scheme != QLatin1String("blob")
        && scheme != QLatin1String("data")) {
        qCDebug(lcPreview) << "blocked" << info.requestUrl();
        info.block(true);
    }
}

QWebEngineProfile *CreatePreviewProfile(QWebEngineUrlSchemeHandler *handler, QObject *parent)
{
    auto *profile = new QWebEngineProfile(parent); // no storage name: off the record
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile->setSpellCheckEnabled(false);
    profile->installUrlSchemeHandler(kScheme, handler);
    // The profile is the guard's parent and frees it. It does not take over the handler installed
    // above, whose owner must keep it alive as long as the profile uses it.
    profile->setUrlRequestInterceptor(new PreviewRequestGuard(profile));

    QWebEngineSettings *settings = profile->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    settings->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    return profile;
}

PreviewPage::PreviewPage(QWebEngineProfile *profile, int pageId, QObject *parent)
    : QWebEnginePage(profile, parent), m_nPageId(pageId)
{
    setBackgroundColor(Qt::white);
}

bool PreviewPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame)
{
    // The id is part of the address: page 3 may load index.html?page=3, while ?page=4, another
    // path or a subframe is refused.
    return isMainFrame && url == PreviewSchemeHandler::pageUrl(m_nPageId);
}

void PreviewPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message,
                                           int lineNumber, const QString &sourceId)
{
    qCDebug(lcPreview) << sourceId << lineNumber << message;
}

} // namespace torvane::preview
