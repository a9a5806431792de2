#pragma once
// The one web view that plays the preview, kept for the whole run: building
// a view compiles Ruffle's WebAssembly again (seconds), replacing the player
// element inside a warm page takes a fraction of that. The page is swapped
// for a fresh one now and then, because every replaced player leaves some
// memory behind in the renderer.

#include "app/PreviewFiles.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>

class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;
class QWidget;
class QUrlQuery;

namespace torvane::preview {

class PreviewPage;
class PreviewSchemeHandler;

class PreviewHost : public QObject {
    Q_OBJECT
public:
    // The host, created on first use, which starts loading the page hidden;
    // nullptr when the web engine or Ruffle cannot be used (then the preview
    // area simply stays white).
    static PreviewHost *instance();
    // The host if it was made, without making it.
    static PreviewHost *existing();
    // The folder Ruffle's files were installed in, beside the executable.
    static QString ruffleDir();

    // Shows the view over `rect` of `parent`; `owner` identifies the caller.
    QWidget *attach(const void *owner, QWidget *parent, const QRect &rect);
    // Hides the view and unloads the movie, if `owner` holds it.
    void detach(const void *owner);
    bool isAttachedTo(const void *owner) const;
    QWidget *view() const;

    // A movie whose header lies about its length plays from a corrected
    // copy; a Scaleform movie is not played, the area says so.
    void setMovie(const QString &path, const PreviewFiles &files = {}, bool headerLies = false);
    void setBackgroundColor(long color);
    void setFrameSize(double width, double height);

    // What the page reported, for tests and the benchmark.
    bool isReady() const;
    bool hasMetadata() const { return m_bMetadata; }
    int pageSwaps() const { return m_nPageSwaps; }
    qint64 rendererPid() const;
    QWebEnginePage *page() const;

    // What the preview area says instead of a movie.
    enum class Notice { None, CannotPlay, NothingDrawn, Scaleform };
    Notice notice() const { return m_notice; }

    // A loaded movie whose frame still shows one colour this long after it
    // loaded has drawn nothing; looked at again every second after that.
    static constexpr int kNothingDrawnMs = 3000;
    static constexpr int kDrawnCheckMs = 1000;

    // Pages are replaced after this many movies (or earlier, see below).
    static constexpr int kMoviesPerPage = 60;
    // ... or as soon as the renderer's resident memory passes this.
    static constexpr qint64 kRendererMemoryLimit = 450LL * 1024 * 1024;

signals:
    void ready();
    void metadataLoaded(int width, int height);
    // The movie could not be read or loaded, or Ruffle gave up on it.
    void playFailed();
    void noticeChanged(torvane::preview::PreviewHost::Notice notice);

private:
    struct Slot {
        PreviewPage *page = nullptr;
        bool ready = false; // current: loaded; spare: Ruffle compiled too
    };

    explicit PreviewHost(QObject *parent = nullptr);
    ~PreviewHost() override;
    static void destroyInstance();

    Slot newSlot();
    void dropSlot(Slot &slot);
    void onPageEvent(const QString &kind, const QUrlQuery &values);
    void onRendererGone(PreviewPage *page);
    void unload();
    void schedulePlay();
    void play();
    void recycleIfDue();
    void swapInSpare();
    // Tells the area's words and logs `why` when they appear.
    void setNotice(Notice notice, const QString &why = {});
    // Stops the player and shows `notice` in its place.
    void showInsteadOfPlaying(Notice notice, const QString &why);
    void checkDrawn();

    PreviewSchemeHandler *m_pHandler = nullptr;
    QWebEngineProfile *m_pProfile = nullptr;
    Slot m_current;
    Slot m_spare;
    QPointer<QWebEngineView> m_pView;
    const void *m_pOwner = nullptr;
    int m_nNextPageId = 1;
    int m_nMoviesOnPage = 0;
    int m_nPageSwaps = 0;
    int m_nGeneration = 0;
    int m_nRestarts = 0;

    QByteArray m_movie;
    PreviewFiles m_files;
    bool m_bHaveMovie = false;
    bool m_bPlayPending = false;
    bool m_bPlayScheduled = false;
    bool m_bMetadata = false;
    QString m_strBackground = QStringLiteral("#ffffff");
    double m_dFrameWidth = 0;
    double m_dFrameHeight = 0;
    Notice m_notice = Notice::None;
    QTimer m_drawnCheck;
};

} // namespace torvane::preview
