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

void RunEventsFor(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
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
        window.findChild<QAbstractButton *>(QStringLiteral("IDC_IMPORT"))->click();
        // A real player loads and draws the movie on its own; give it time.
        const int wait = qEnvironmentVariableIntValue("TORVANE_SCREENSHOT_WAIT_MS");
#ifdef TORVANE_HAVE_PLAYER
        RunEventsFor(wait > 0 ? wait : 4000);
#else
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
