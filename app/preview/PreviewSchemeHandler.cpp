/*
 * Routes each request of the preview page by its path: built-in page files, Ruffle's files, the
 * current movie, files beside that movie, or an event the page reports. Setting a movie gives it a
 * numbered folder, and the router matches paths against that folder until the movie is replaced or
 * cleared. Files beside the movie are looked up on a worker thread, and the result is queued back
 * to the handler's own thread, which answers the job.
 */
#include "app/preview/PreviewSchemeHandler.h"

#include "app/preview/PreviewLog.h"
#include "app/preview/PreviewStartup.h"
#include "common/UserDialogs.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QWebEngineUrlRequestJob>

#include <utility>

namespace torvane::preview {
namespace {

QByteArray contentTypeOf(const QString &name)
{
    if (name.endsWith(QLatin1String(".html")))
        return "text/html";
    if (name.endsWith(QLatin1String(".js")))
        return "text/javascript";
    // Browsers compile a module while it streams in only if it arrives under this type.
    if (name.endsWith(QLatin1String(".wasm")))
        return "application/wasm";
    return "application/octet-stream";
}

void replyWith(QWebEngineUrlRequestJob *job, const QByteArray &type, const QByteArray &bytes)
{
    // The engine reads the buffer after this function has returned, so the job owns it and both go
    // together.
    auto *buffer = new QBuffer(job);
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    job->reply(type, buffer);
}

// What the core would tell the user while a movie's files are looked for
// again: it was told at the import already, so it only goes to the log.
class LoggedDialogs final : public UserDialogs {
public:
    int messageBox(const QString &text, unsigned style) override
    {
        qCInfo(lcPreview).noquote() << text;
        // The mask strips icon and default-button bits from the style. A yes/no question is
        // answered with no, anything else with OK, so the lookup goes on without waiting for a
        // user.
        return (style & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
    }
    void reportFileError(const QString &path, const QString &cause) override
    {
        qCInfo(lcPreview).noquote() << path << cause;
    }
};

} // namespace

PreviewSchemeHandler::PreviewSchemeHandler(QString ruffleDir, QObject *parent)
    : QWebEngineUrlSchemeHandler(parent), m_ruffleDir(std::move(ruffleDir))
{
    // With one thread, lookups queue up and run one after another.
    m_filesWorker.setMaxThreadCount(1);
}

QUrl PreviewSchemeHandler::pageUrl(int pageId)
{
    return QUrl(QStringLiteral("%1://%2/index.html?page=%3")
                    .arg(QLatin1String(kScheme), QLatin1String(kHost))
                    .arg(pageId));
}

QUrl PreviewSchemeHandler::setMovie(QByteArray bytes, PreviewFiles files)
{
    m_movie = std::move(bytes);
    m_files = std::move(files);
    // A fresh folder for every movie, so nothing cached stands in for it or
    // for the files beside it.
    m_movieFolder = QStringLiteral("/movie/%1/").arg(++m_movieSerial);
    // The first movie becomes /movie/1/movie.swf, so its relative reference "img/a.png" arrives as
    // /movie/1/img/a.png, inside the same folder.
    m_moviePath = m_movieFolder + QStringLiteral("movie.swf");
    return QUrl(QStringLiteral("%1://%2%3")
                    .arg(QLatin1String(kScheme), QLatin1String(kHost), m_moviePath));
}

void PreviewSchemeHandler::clearMovie()
{
    // The serial is kept, so the next movie still gets a folder not used before.
    m_movie.clear();
    m_moviePath.clear();
    m_movieFolder.clear();
    m_files = {};
}

void PreviewSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    const QUrl url = job->requestUrl();
    qCDebug(lcPreview) << "request" << job->requestMethod() << url;
    if (job->requestMethod() != "GET" || url.host() != QLatin1String(kHost)) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QString path = url.path();
    if (path == QLatin1String("/index.html") || path == QLatin1String("/player.js")) {
        QFile file(QStringLiteral(":/torvane/preview") + path);
        if (!file.open(QIODevice::ReadOnly)) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        replyWith(job, contentTypeOf(path), file.readAll());
        return;
    }
    if (path.startsWith(QLatin1String("/ruffle/"))) {
        serveRuffleFile(job, path.mid(8));
        return;
    }
    // Tested before the folder, which also contains this path; otherwise the movie itself would be
    // looked up among the files beside it.
    if (!m_moviePath.isEmpty() && path == m_moviePath) {
        replyWith(job, "application/x-shockwave-flash", m_movie);
        return;
    }
    // Every path starts with an empty string, hence the first test. The folder's closing slash
    // keeps /movie/1/ from matching /movie/12/.
    if (!m_movieFolder.isEmpty() && path.startsWith(m_movieFolder)) {
        serveMovieFile(job, path.mid(m_movieFolder.size()));
        return;
    }
    if (path.startsWith(QLatin1String("/event/"))) {
        // The job is answered before the signal, since a receiver may act on the page at once; it
        // is not touched afterwards.
        replyWith(job, "text/plain", QByteArray());
        emit pageEvent(path.mid(7), QUrlQuery(url));
        return;
    }
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
}

void PreviewSchemeHandler::serveMovieFile(QWebEngineUrlRequestJob *job, const QString &asked)
{
    if (!m_files) {
        answerMovieFile(job, asked, std::nullopt);
        return;
    }
    // The engine deletes a job whose page went meanwhile.
    QPointer<QWebEngineUrlRequestJob> pending(job);
    // The worker gets its own copy of the callback, so a new or cleared movie does not disturb a
    // lookup already queued.
    m_filesWorker.start([this, pending, asked, files = m_files] {
        LoggedDialogs dialogs;
        UserDialogs *previous = SetThreadUserDialogs(&dialogs);
        std::optional<ServedFile> file = files(asked);
        // Pool threads are reused, so the earlier dialogs return before the local ones go out of
        // scope.
        SetThreadUserDialogs(previous);
        // The job belongs to the handler's thread, so whether it still exists is tested there,
        // just before it is answered.
        QMetaObject::invokeMethod(this, [this, pending, asked, file = std::move(file)] {
            if (pending)
                answerMovieFile(pending, asked, file);
        }, Qt::QueuedConnection);
    });
}

void PreviewSchemeHandler::answerMovieFile(QWebEngineUrlRequestJob *job, const QString &asked,
                                           const std::optional<ServedFile> &file)
{
    // No value means not found; a file that was found but is empty is still served.
    if (!file) {
        qCInfo(lcPreview).noquote() << "missing" << asked;
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    qCInfo(lcPreview).noquote() << "served" << asked << "from" << file->where;
    replyWith(job, asked.endsWith(QLatin1String(".swf"), Qt::CaseInsensitive) ? "application/x-shockwave-flash"
                                                                             : contentTypeOf(asked),
              file->bytes);
}

void PreviewSchemeHandler::serveRuffleFile(QWebEngineUrlRequestJob *job, const QString &name)
{
    // Only the scripts and modules lying directly in Ruffle's folder.
    static const QRegularExpression s_allowed(QStringLiteral("^[A-Za-z0-9_.-]+\\.(js|wasm)$"));
    // A slash fails the pattern, so "../a.js" is refused. The pattern alone would accept ".a.js",
    // hence the second test.
    if (!s_allowed.match(name).hasMatch() || name.startsWith(QLatin1Char('.'))) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto *file = new QFile(QDir(m_ruffleDir).filePath(name), job);
    if (!QFileInfo(file->fileName()).isFile() || !file->open(QIODevice::ReadOnly)) {
        delete file;
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    job->reply(contentTypeOf(name), file);
}

} // namespace torvane::preview
