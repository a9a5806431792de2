/*
 * Turns the given paths into a flat list of sources, spreads them over worker threads and prints
 * their results from the calling thread. Workers claim indexes from an atomic counter, run the job
 * without a lock, then store the outcome under the shared mutex and signal. The calling thread
 * wakes on that signal or after 100 ms, collects what may be printed, and redraws the progress
 * line. The workers hold references into RunSources' locals, so the threads must be joined before
 * it returns. The exit status is worked out last, from the totals and the walk's problems.
 */
#include "cli/BatchRun.h"

#include "cli/CliDialogs.h"
#include "cli/NameEscaping.h"
#include "cli/ProgressLine.h"
#include "cli/SourceJob.h"
#include "cli/TempFileCleanup.h"
#include "cli/UniqueMovies.h"
#include "common/RegularFile.h"
#include "common/StopRequest.h"
#include "discovery/ScanProgress.h"
#include "discovery/SourceWalk.h"
#include "output/MessageBoxes.h"
#include "output/SourceNaming.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <signal.h>

namespace torvane::cli {

namespace {

// How far one worker is in the source it scans.
class WorkerProgress final : public ScanProgress {
public:
    // Relaxed order is enough: the number only feeds the progress line, and no other data is read
    // on the strength of it.
    void advanced(int64_t done, int64_t) override { bytes.store(done, std::memory_order_relaxed); }
    std::atomic<int64_t> bytes{0};
};

// The mutex guards outcomes, done, bytesDone and running once the workers have started; next is
// claimed without it.
struct Shared {
    std::mutex mutex;
    std::condition_variable finished;
    std::vector<std::optional<SourceOutcome>> outcomes;
    std::deque<size_t> done;  // indexes in the order they finished
    std::atomic<size_t> next{0};
    int64_t bytesDone = 0;
    int running = 0;
};

void Work(const CliOptions &options, const std::vector<SourceJob> &jobs, const QList<WalkedSource> &sources,
          Shared &shared, WorkerProgress &progress)
{
    SetThreadScanProgress(&progress);
    for (;;) {
        // Each index goes to one worker. A worker leaves on its first index past the end, so 3
        // jobs and 2 workers leave the counter at 5 when nothing stops them.
        const size_t index = shared.next.fetch_add(1);
        if (index >= jobs.size())
            break;
        if (StopRequested()) {
            // A source taken is a turn taken, or the later ones wait for it.
            if (jobs[index].unique)
                jobs[index].unique->pass(index);
            break;
        }
        // Runs outside the lock, which is taken only to hand the outcome over; otherwise the
        // sources would be worked on one after another.
        SourceOutcome outcome = RunSourceJob(options, jobs[index]);
        const std::lock_guard lock(shared.mutex);
        shared.outcomes[index] = std::move(outcome);
        shared.done.push_back(index);
        shared.bytesDone += sources[index].size;
        // The whole size has just gone into bytesDone, so the live count returns to 0; left as it
        // was, the finished source would be counted twice.
        progress.bytes.store(0, std::memory_order_relaxed);
        shared.finished.notify_one();
    }
    SetThreadScanProgress(nullptr);
    const std::lock_guard lock(shared.mutex);
    // Lowered after this worker's last outcome is stored and under the same mutex, so whoever
    // reads 0 there also finds every stored outcome.
    --shared.running;
    shared.finished.notify_one();
}

struct Totals {
    int sources = 0;
    int movies = 0;
    int errors = 0;
    int notWritten = 0;
    // Taken from a source's status and used for the exit status, while notWritten is just the
    // number shown in the summary.
    bool anyNotWritten = false;
};

// Clears the progress line first so that the output does not run into it. Flushing stdout before
// writing stderr keeps a source's rows ahead of its messages when both go to the same terminal.
void Print(const SourceOutcome &outcome, Totals &totals, ProgressLine &progress)
{
    progress.clear();
    std::fwrite(outcome.out.constData(), 1, size_t(outcome.out.size()), stdout);
    std::fflush(stdout);
    std::fwrite(outcome.err.constData(), 1, size_t(outcome.err.size()), stderr);
    ++totals.sources;
    totals.movies += outcome.movies;
    totals.notWritten += outcome.notWritten;
    if (outcome.status == kError)
        ++totals.errors;
    if (outcome.status == kNotAllWritten)
        totals.anyNotWritten = true;
}

// Counted(1, "movie", "movies") gives "1 movie"; 0 takes the plural, "0 movies".
QString Counted(int n, const char *one, const char *many)
{
    return QString::number(n) + u' ' + QLatin1String(n == 1 ? one : many);
}

} // namespace

int RunSources(const CliOptions &options)
{
    const Walk walk = WalkSources(options.sources);
    // A folder makes a batch even if it holds a single file; this affects the destinations and
    // turns on the summary line.
    const bool inBatch = walk.folderGiven || options.sources.size() > 1;
    for (const WalkProblem &problem : walk.problems)
        PrintError(EscapeName(problem.path) + QStringLiteral(": ") + FileErrorText(problem.error));

    QStringList paths;
    for (const WalkedSource &source : walk.sources)
        paths.append(source.path);
    // Read below with the same index as walk.sources, so the paths must stay in the walk's order.
    const QStringList destinations = BatchDestinations(paths, options.outputDir, inBatch);
    std::vector<SourceJob> jobs;
    // The jobs keep a pointer to this, so it has to live until the workers are joined.
    UniqueMovies unique;
    int64_t bytes = 0;
    // Only a lone source's -o folder is the user's own, link or not.
    const bool namedHere = options.outputDir.isEmpty() || inBatch;
    for (qsizetype i = 0; i < walk.sources.size(); ++i) {
        // The last field is the source's turn among the --unique sources, the same number that
        // Work hands to pass() when it gives up a source.
        jobs.push_back({walk.sources[i].path, destinations[i], namedHere, inBatch,
                        options.unique ? &unique : nullptr, size_t(i)});
        bytes += walk.sources[i].size;
    }

    // The workers start with the termination signals and their clock
    // blocked (TempFileCleanup), so that the handler runs on this thread.
    const sigset_t handled = HandledSignals();
    // A new thread inherits the mask of the thread that creates it, so the block is set before the
    // first worker starts and the old mask put back after the last.
    sigset_t previousMask;
    ::pthread_sigmask(SIG_BLOCK, &handled, &previousMask);

    Shared shared;
    shared.outcomes.resize(jobs.size());
    // hardware_concurrency() may return 0 when the count is unknown, which becomes 1. The number
    // of jobs caps the workers: -j 8 with 3 sources starts 3, and no sources start none, so the
    // loop below ends on its first pass.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t workers = std::min<size_t>(options.jobs > 0 ? size_t(options.jobs) : cores, jobs.size());
    std::vector<std::unique_ptr<WorkerProgress>> progress;
    std::vector<std::thread> threads;
    shared.running = int(workers);
    for (size_t i = 0; i < workers; ++i) {
        // Held by pointer so that the address a worker was given stays good while the vector
        // grows.
        progress.push_back(std::make_unique<WorkerProgress>());
        threads.emplace_back(Work, std::cref(options), std::cref(jobs), std::cref(walk.sources), std::ref(shared),
                             std::ref(*progress.back()));
    }
    ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);

    ProgressLine line;
    Totals totals;
    size_t nextInOrder = 0;
    for (;;) {
        std::vector<SourceOutcome> ready;
        bool over = false;
        int64_t bytesDone = 0;
        {
            std::unique_lock lock(shared.mutex);
            // The timeout lets the progress line move during a long source, when no outcome
            // arrives to wake this thread.
            shared.finished.wait_for(lock, std::chrono::milliseconds(100),
                                     [&] { return !shared.done.empty() || shared.running == 0; });
            if (options.jsonl) {
                for (const size_t index : shared.done)
                    ready.push_back(std::move(*shared.outcomes[index]));
            } else {
                // Only the unbroken run from nextInOrder is released. If sources 1 and 2 finish
                // before 0, nothing is taken until 0 is done, and then the three go out together.
                while (nextInOrder < jobs.size() && shared.outcomes[nextInOrder]) {
                    ready.push_back(std::move(*shared.outcomes[nextInOrder]));
                    shared.outcomes[nextInOrder++].reset();
                }
            }
            // Cleared in both modes, since a filled queue satisfies the wait above and the loop
            // would then spin without sleeping.
            shared.done.clear();
            over = shared.running == 0;
            bytesDone = shared.bytesDone;
        }
        // Once a stop is requested the outcomes are still collected but dropped, and the loop goes
        // on until the workers have left.
        const bool stopping = StopRequested();
        for (const SourceOutcome &outcome : ready) {
            if (!outcome.stopped && !stopping)
                Print(outcome, totals, line);
        }
        if (over)
            break;
        for (const auto &worker : progress)
            bytesDone += worker->bytes.load(std::memory_order_relaxed);
        if (!stopping)
            line.show(totals.sources, int(jobs.size()), bytesDone, bytes);
    }
    for (std::thread &thread : threads)
        thread.join();
    line.clear();
    if (StopRequested())
        return kError;  // the caller ends the process as the signal would

    // A path the walk could not read counts like a failed source, so it decides the exit status
    // even when other sources gave movies.
    const int errors = totals.errors + int(walk.problems.size());
    if (inBatch) {
        QString summary = Counted(totals.sources, "source", "sources") + QStringLiteral(", ")
                          + Counted(totals.movies, "movie", "movies") + QStringLiteral(", ")
                          + Counted(errors, "error", "errors");
        if (totals.notWritten > 0)
            summary += QStringLiteral(", ") + Counted(totals.notWritten, "movie", "movies") + QStringLiteral(" not written");
        PrintError(summary);
    }
    if (errors > 0)
        return kError;
    if (totals.anyNotWritten)
        return kNotAllWritten;
    return totals.movies > 0 ? kSuccess : kNothingFound;
}

} // namespace torvane::cli
