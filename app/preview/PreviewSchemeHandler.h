#pragma once
// Answers the preview page's requests on our scheme: the page itself,
// Ruffle's files and the current movie. Anything else is not found, so a
// movie reaches neither the disk nor the network through it.

#include "app/PreviewFiles.h"

#include <QByteArray>
#include <QString>
#include <QThreadPool>
#include <QUrl>
#include <QUrlQuery>
#include <QWebEngineUrlSchemeHandler>

namespace torvane::preview {

class PreviewSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    PreviewSchemeHandler(QString ruffleDir, QObject *parent);

    static QUrl pageUrl(int pageId);
    // Serves `bytes` as the current movie, under the returned URL, until the
    // next call or clearMovie(); what it asks for by relative URL is
    // answered by `files` (each request logged in torvane.preview as
    // "served <ref> from <where>" or "missing <ref>"). `files` runs on a
    // worker thread, one call at a time: it may walk the movie's source
    // again, which must not stop the window.
    QUrl setMovie(QByteArray bytes, PreviewFiles files = {});
    void clearMovie();

    void requestStarted(QWebEngineUrlRequestJob *job) override;

signals:
    // The page reports what its player did (event/<kind>?<values>).
    void pageEvent(const QString &kind, const QUrlQuery &values);

private:
    void serveRuffleFile(QWebEngineUrlRequestJob *job, const QString &name);
    void serveMovieFile(QWebEngineUrlRequestJob *job, const QString &asked);
    void answerMovieFile(QWebEngineUrlRequestJob *job, const QString &asked, const std::optional<ServedFile> &file);

    QString m_ruffleDir;
    QByteArray m_movie;
    QString m_moviePath;
    QString m_movieFolder;  // ends in "/"
    PreviewFiles m_files;
    int m_movieSerial = 0;
    // Last, so that it is gone (its work waited for) while the rest lives.
    QThreadPool m_filesWorker;
};

} // namespace torvane::preview
