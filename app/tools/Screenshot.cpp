// Saves a picture of the main window's client area with a source opened by
// the Import route, its first movie selected:
//   torvane-screenshot FILE OUT.png
// Runs on the offscreen platform unless another one is asked for.

#include "app/GuiDialogs.h"
#include "app/ShockwaveFlash.h"
#include "app/TorvaneApp.h"
#include "app/TorvaneDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <cstdio>

#ifdef TORVANE_HAVE_PLAYER
#include "app/preview/PreviewHost.h"
#endif

namespace {

// Answers the open dialog with the file to show; messages go to stderr.
class ScriptedDialogs final : public torvane::UserDialogs {
public:
    explicit ScriptedDialogs(QString file) : m_file(std::move(file)) {}
    int messageBox(const QString &text, unsigned) override
    {
        std::fprintf(stderr, "torvane-screenshot: message: %s\n", qUtf8Printable(text));
        return torvane::IDOK;
    }
    void reportFileError(const QString &path, const QString &cause) override
    {
        std::fprintf(stderr, "torvane-screenshot: %s: %s\n", qUtf8Printable(path), qUtf8Printable(cause));
    }
    QString getOpenFileName(const QString &, const QString &, const QString &) override
    {
        return m_file;
    }

private:
    QString m_file;
};

// Runs the event loop for `milliseconds`, or until `done` says so.
template <class Done>
void RunEventsUntil(int milliseconds, Done done)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds && !done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
}

void RunEventsFor(int milliseconds)
{
    RunEventsUntil(milliseconds, [] { return false; });
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    torvane::CShockwaveflash1::WarmUp();
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: torvane-screenshot FILE OUT.png\n");
        return 2;
    }
    ScriptedDialogs dialogs(QFileInfo(arguments[1]).absoluteFilePath());
    torvane::SetUserDialogs(&dialogs);

    torvane::CTorvaneApp app;
    app.PrepareStartUp({});
    int status = 0;
    {
        torvane::CTorvaneDlg window;
        window.OnInitDialog();
        window.show();
        RunEventsFor(100);
        const int wait = qEnvironmentVariableIntValue("TORVANE_SCREENSHOT_WAIT_MS");
#ifdef TORVANE_HAVE_PLAYER
        // The player tells when the movie has loaded; on a busy machine that
        // can take many seconds, so wait for it (bounded), then let it draw.
        bool loaded = false;
        if (auto *host = torvane::preview::PreviewHost::existing()) {
            QObject::connect(host, &torvane::preview::PreviewHost::metadataLoaded, host,
                             [&loaded](int, int) { loaded = true; });
            QObject::connect(host, &torvane::preview::PreviewHost::playFailed, host,
                             [&loaded] { loaded = true; });
        }
        window.findChild<QAbstractButton *>(QStringLiteral("IDC_IMPORT"))->click();
        RunEventsUntil(wait > 0 ? wait : 60000, [&loaded] { return loaded; });
        RunEventsFor(1500);
#else
        window.findChild<QAbstractButton *>(QStringLiteral("IDC_IMPORT"))->click();
        RunEventsFor(wait > 0 ? wait : 200);
#endif
        if (!window.grab().save(arguments[2], "PNG")) {
            std::fprintf(stderr, "torvane-screenshot: cannot write %s\n", qUtf8Printable(arguments[2]));
            status = 1;
        }
        window.OnClose();
    }
    app.ExitInstance();
    torvane::SetUserDialogs(nullptr);
    return status;
}
