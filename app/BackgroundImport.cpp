/*
 * Runs the given work on a worker thread while the calling thread keeps an event loop turning,
 * first with user input shut out and then, if the work is still going, under a modal progress
 * dialog. Dialog calls are handed over to the UI thread and waited for, progress travels through
 * two atomics read by a timer, and a cancel goes out as a stop request. The worker is joined
 * before the function returns, so what it captured by reference stays alive.
 */
#include "app/BackgroundImport.h"

#include "app/TerminationSignals.h"
#include "common/StopRequest.h"
#include "common/UserDialogs.h"
#include "discovery/ScanProgress.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

namespace torvane {

namespace {

constexpr int kProgressSteps = 1000;
constexpr int kProgressRefreshMs = 100;

// The core's dialogs on the worker: each call runs on the UI thread, which
// owns the windows, while the worker waits for the answer.
class UiThreadDialogs final : public UserDialogs {
public:
    int messageBox(const QString &text, unsigned style) override
    {
        return onUiThread([&] { return Dialogs().messageBox(text, style); });
    }
    void reportFileError(const QString &path, const QString &cause) override
    {
        onUiThread([&] {
            Dialogs().reportFileError(path, cause);
            return 0;
        });
    }
    QString getOpenFileName(const QString &initialName, const QString &filter,
                            const QString &defaultSuffix) override
    {
        return onUiThread([&] { return Dialogs().getOpenFileName(initialName, filter, defaultSuffix); });
    }
    QString getExistingDirectory(const QString &title) override
    {
        return onUiThread([&] { return Dialogs().getExistingDirectory(title); });
    }

private:
    // Blocks the worker until the application object's thread has run the call, which is why
    // capturing answer and the arguments by reference works. It must not be used from that thread
    // itself: a blocking queued call to one's own thread deadlocks.
    template <typename Call>
    auto onUiThread(Call call) -> decltype(call())
    {
        decltype(call()) answer{};
        QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { answer = call(); },
                                  Qt::BlockingQueuedConnection);
        return answer;
    }
};

// Written by the worker and read by the UI thread; relaxed order is enough because the numbers
// guard no other data.
class SharedProgress final : public ScanProgress {
public:
    void advanced(int64_t done_, int64_t total_) override
    {
        done.store(done_, std::memory_order_relaxed);
        total.store(total_, std::memory_order_relaxed);
    }
    std::atomic<int64_t> done{0};
    std::atomic<int64_t> total{0};
};

void ShowProgress(QProgressDialog &dialog, const SharedProgress &progress)
{
    const int64_t total = progress.total.load(std::memory_order_relaxed);
    if (total <= 0) {
        dialog.setRange(0, 0);  // how far is unknown: a busy bar
        return;
    }
    dialog.setRange(0, kProgressSteps);
    // Multiplies first so that the integer division keeps its precision: 3 of 8 gives 3000 / 8 =
    // 375 of the 1000 steps, where 3 / 8 would give 0.
    dialog.setValue(int(progress.done.load(std::memory_order_relaxed) * kProgressSteps / total));
}

} // namespace

bool RunImportInBackground(QWidget *parent, const QString &path, const std::function<void()> &discover,
                           int progressDelayMs)
{
    // A request left over from earlier work could otherwise stop this one at once.
    ClearStopRequest();
    SharedProgress progress;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        UiThreadDialogs dialogs;
        UserDialogs *previousDialogs = SetThreadUserDialogs(&dialogs);
        ScanProgress *previousProgress = SetThreadScanProgress(&progress);
        discover();
        // Put back before dialogs goes out of scope, so that no pointer to it stays behind.
        SetThreadScanProgress(previousProgress);
        SetThreadUserDialogs(previousDialogs);
    }));
    QEventLoop loop;
    bool finished = false;
    // With loop as the context the lambda runs on the calling thread, so finished needs no lock.
    QObject::connect(worker.get(), &QThread::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    worker->start();

    // A short import shows nothing, and no click reaches the window meanwhile.
    QTimer::singleShot(progressDelayMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);

    // A termination signal ends every event loop (TerminationSignals): the
    // import stops too, and the window closes as it was.
    bool cancelled = false;
    const auto signalled = [&] {
        if (CaughtTerminationSignal() == 0)
            return false;
        cancelled = true;
        RequestStop();
        return true;
    };
    if (!finished && !signalled()) {
        QProgressDialog dialog(parent);
        dialog.setObjectName(QStringLiteral("importProgress"));
        dialog.setWindowModality(Qt::WindowModal);
        dialog.setWindowTitle(ApplicationName());
        dialog.setLabelText(QFileInfo(path).fileName());
        dialog.setMinimumDuration(0);
        // Reaching the last step must not hide or reset the dialog while the worker is still
        // running.
        dialog.setAutoClose(false);
        dialog.setAutoReset(false);
        QObject::connect(&dialog, &QProgressDialog::canceled, &loop, [&] {
            cancelled = true;
            RequestStop();
        });
        QTimer refresh;
        QObject::connect(&refresh, &QTimer::timeout, &dialog, [&] { ShowProgress(dialog, progress); });
        refresh.start(kProgressRefreshMs);
        ShowProgress(dialog, progress);
        dialog.show();
        // A cancel does not end this wait, it only asks; the worker's finish or a termination
        // signal does.
        while (!finished && !signalled())
            loop.exec();
    }
    // The worker may be waiting for an answer from this thread.
    while (!worker->wait(QDeadlineTimer(kProgressRefreshMs)))
        QCoreApplication::processEvents();
    // After a termination signal the stop stands: nothing new starts.
    if (CaughtTerminationSignal() == 0)
        ClearStopRequest();
    return !cancelled;
}

} // namespace torvane
