#pragma once
// The web page and profile that host the player: the page may navigate only
// to itself, and the profile lets no request leave our scheme.

#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>

class QWebEngineProfile;
class QWebEngineUrlSchemeHandler;

namespace torvane::preview {

// Blocks every request that is not for our scheme (or the page's own blob
// and data URLs), whatever made it.
class PreviewRequestGuard : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;
};

// An off-the-record profile with our scheme handler and the guard.
QWebEngineProfile *CreatePreviewProfile(QWebEngineUrlSchemeHandler *handler, QObject *parent);

class PreviewPage : public QWebEnginePage {
    Q_OBJECT
public:
    PreviewPage(QWebEngineProfile *profile, int pageId, QObject *parent);

    int pageId() const { return m_nPageId; }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                  int lineNumber, const QString &sourceId) override;

private:
    int m_nPageId;
};

} // namespace torvane::preview
