#include "containers/BoundedProcess.h"

#include "common/PathBytes.h"
#include "common/StopRequest.h"
#include "common/UniqueFd.h"
#include "common/WriteAll.h"
#include "containers/ContainersLog.h"
#include "containers/HelperProcess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <system_error>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace torvane {

namespace {

// The most read from the output pipe at once.
constexpr int64_t kMostReadAtOnce = int64_t{1} << 20;
// How long a wait goes before the stop request and the limits are looked
// at again: a stop ends a helper this soon.
constexpr int kWakeMs = 50;

using Clock = std::chrono::steady_clock;

// Reads what the helper's standard error holds now, keeping the first
// kMaxErrorOutput bytes; closes `fd` at its end. Never blocks: the read end
// is non-blocking.
void drainErrorOutput(UniqueFd &fd, QByteArray &kept)
{
    char chunk[4096];
    while (fd) {
        const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return;  // EAGAIN: nothing more for now
        if (n == 0) {
            fd.reset();
            return;
        }
        kept.append(chunk, std::min<qsizetype>(n, std::max<qsizetype>(0, kMaxErrorOutput - kept.size())));
    }
}

// How a run ended, for the log.
QString EndingText(const ProcessResult &result)
{
    if (!result.started)
        return QStringLiteral("could not be started");
    if (result.stopped)
        return QStringLiteral("stopped on request");
    if (result.timedOut)
        return QStringLiteral("ran out of time");
    if (result.outputTooLarge)
        return QStringLiteral("wrote more than expected");
    if (result.folderTooLarge)
        return QStringLiteral("wrote more files than allowed");
    if (result.exitedNormally)
        return QStringLiteral("exit code %1").arg(result.exitCode);
    return QStringLiteral("ended by a signal");
}

// Measures the watched folder at most every kFolderCheckMs.
class FolderWatch {
public:
    explicit FolderWatch(const ProcessLimits &limits)
        : m_folder(limits.maxFolderBytes > 0 ? limits.watchedFolder : QString())
        , m_max(limits.maxFolderBytes)
    {
    }
    // True when the folder is over its cap; `now` skips the wait.
    bool over(bool now = false)
    {
        if (m_folder.isEmpty())
            return false;
        const auto time = Clock::now();
        if (!now && time < m_next)
            return false;
        m_next = time + std::chrono::milliseconds(kFolderCheckMs);
        return FolderBytes(m_folder) > m_max;
    }

private:
    QString m_folder;
    int64_t m_max;
    Clock::time_point m_next = Clock::now();
};

// What ends a wait before the helper does: a stop request, the deadline,
// the watched folder's cap.
class WaitBounds {
public:
    explicit WaitBounds(const ProcessLimits &limits)
        : m_deadline(Clock::now() + std::chrono::milliseconds(limits.timeoutMs))
        , m_folder(limits)
    {
    }
    // True, with the reason marked in `result`, once one of them is reached.
    bool reached(ProcessResult &result)
    {
        if (StopRequested())
            result.stopped = true;
        else if (Clock::now() >= m_deadline)
            result.timedOut = true;
        else if (m_folder.over())
            result.folderTooLarge = true;
        else
            return false;
        return true;
    }
    // How long the next wait may last.
    int slice() const
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now());
        return static_cast<int>(std::clamp<int64_t>(left.count(), 0, kWakeMs));
    }
    // Whatever the helper wrote since the last look counts too.
    bool folderOverNow() { return m_folder.over(true); }

private:
    Clock::time_point m_deadline;
    FolderWatch m_folder;
};

// Writes the helper's output to a file as it comes.
class FdSink final : public MemberByteSink {
public:
    explicit FdSink(int fd) : m_fd(fd) {}
    bool take(ByteView piece) override
    {
        m_error = WriteAll(m_fd, piece.data(), static_cast<size_t>(piece.size()));
        return m_error == 0;
    }
    int error() const { return m_error; }

private:
    int m_fd;
    int m_error = 0;
};

// Hands what the helper's output holds now to `sink`, up to the cap; false
// when the output ended (`ended` then true), or a bound, the sink or a
// failure ended the reading.
bool PassOutputOn(HelperProcess &helper, const ProcessLimits &limits, char *piece, MemberByteSink &sink,
                  ProcessResult &result, bool &ended)
{
    const int64_t room = std::min<int64_t>(kMostReadAtOnce, limits.maxOutputBytes - result.outputWritten + 1);
    const ssize_t n = ::read(helper.output().get(), piece, static_cast<size_t>(room));
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return true;
    if (n <= 0) {
        ended = n == 0;
        return false;
    }
    const int64_t kept = std::min<int64_t>(n, limits.maxOutputBytes - result.outputWritten);
    if (kept > 0 && !sink.take(ByteView(reinterpret_cast<const uint8_t *>(piece), kept))) {
        result.outputDeclined = true;
        return false;
    }
    result.outputWritten += kept;
    result.outputTooLarge = kept < n;
    return !result.outputTooLarge;
}

// Reads the helper's output until it closes it; false when a bound or a
// failure ended the reading first.
bool CollectOutput(HelperProcess &helper, const ProcessLimits &limits, WaitBounds &bounds, ProcessResult &result)
{
    FdSink file(limits.outputFd);
    MemberByteSink *const sink = limits.outputFd >= 0 ? &file : limits.outputSink;
    const bool toFile = sink != nullptr;
    std::unique_ptr<char[]> piece(toFile ? new char[kMostReadAtOnce] : nullptr);
    // The cap is the size the caller expects: reserving it spares the
    // doubling copies of a growing buffer.
    // One byte more tells a helper over its cap from one that stops at it;
    // the output is read straight into it.
    if (!toFile)
        result.output.reserve(static_cast<qsizetype>(limits.maxOutputBytes) + 1);
    UniqueFd &err = helper.errorOutput();
    for (;;) {
        if (bounds.reached(result))
            return false;
        // Both pipes are watched, so a helper that fills its standard error
        // never stalls its output. A closed standard error (-1) is skipped.
        pollfd fds[2] = {{helper.output().get(), POLLIN, 0}, {err.valid() ? err.get() : -1, POLLIN, 0}};
        const int ready = ::poll(fds, 2, bounds.slice());
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return false;
        if (fds[1].revents != 0)
            drainErrorOutput(err, result.errorOutput);
        if (fds[0].revents == 0)
            continue;
        if (toFile) {
            bool ended = false;
            if (PassOutputOn(helper, limits, piece.get(), *sink, result, ended))
                continue;
            if (file.error() != 0) {
                result.outputDeclined = false;
                result.outputUnwritten = true;
            }
            return ended;
        }
        const qsizetype had = result.output.size();
        const auto room =
            static_cast<qsizetype>(std::min<int64_t>(kMostReadAtOnce, limits.maxOutputBytes - had + 1));
        result.output.resize(had + room);
        const ssize_t n = ::read(helper.output().get(), result.output.data() + had, static_cast<size_t>(room));
        result.output.resize(had + std::max<ssize_t>(n, 0));
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return n == 0;
        if (result.output.size() > limits.maxOutputBytes) {
            // The output keeps its first maxOutputBytes: a caller cutting
            // a stream into members still has every member before the cap.
            result.output.truncate(static_cast<qsizetype>(limits.maxOutputBytes));
            result.outputTooLarge = true;
            return false;
        }
    }
}

// Output closed: the helper gets the rest of its time to exit. One that
// keeps running without output is killed at the deadline.
void WaitForExit(HelperProcess &helper, WaitBounds &bounds, ProcessResult &result)
{
    while (!helper.leaderEnded()) {
        if (bounds.reached(result))
            return;
        helper.waitForLeader(bounds.slice());
    }
}

// Ends the group and fills in how the leader ended.
void Finish(HelperProcess &helper, WaitBounds &bounds, ProcessResult &result)
{
    const bool cut = result.stopped || result.timedOut || result.outputTooLarge || result.folderTooLarge
                     || result.outputUnwritten || result.outputDeclined;
    const int status = helper.end();
    // What it wrote to standard error before it ended is in the pipe.
    drainErrorOutput(helper.errorOutput(), result.errorOutput);
    if (status < 0 || !WIFEXITED(status))
        return;
    result.exitCode = WEXITSTATUS(status);
    result.started = result.exitCode != kExecFailedCode;
    result.exitedNormally = !cut;
    if (result.exitedNormally && bounds.folderOverNow()) {
        result.folderTooLarge = true;
        result.exitedNormally = false;
    }
}

void LogFailedRun(const QString &program, const ProcessResult &result)
{
    qCDebug(lcContainers).noquote().nospace() << program << " failed (" << EndingText(result)
                                              << "): " << QString::fromLocal8Bit(result.errorOutput).trimmed();
}

} // namespace

int64_t FolderBytes(const QString &folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    int64_t total = 0;
    // The helper may be removing what it wrote while we look: entries that
    // vanish are skipped, not fatal.
    for (fs::recursive_directory_iterator it(PathToBytes(folder).toStdString(),
                                             fs::directory_options::skip_permission_denied, error),
         end;
         !error && it != end; it.increment(error)) {
        const fs::file_status status = it->symlink_status(error);
        if (error) {
            error.clear();
            continue;
        }
        if (fs::is_regular_file(status)) {
            const auto size = it->file_size(error);
            if (!error)
                total += static_cast<int64_t>(size);
            error.clear();
        }
    }
    return total;
}

ProcessResult RunBoundedProcess(const QString &program, const QStringList &arguments,
                                const ProcessLimits &limits)
{
    ProcessResult result;
    HelperProcess helper;
    if (!helper.start(program, arguments, limits))
        return result;
    result.started = true;
    WaitBounds bounds(limits);
    if (CollectOutput(helper, limits, bounds, result))
        WaitForExit(helper, bounds, result);
    Finish(helper, bounds, result);
    return result;
}

bool StreamOfSuccessfulRun(const QString &program, const QStringList &arguments, ProcessLimits limits,
                           MemberByteSink &sink)
{
    limits.outputFd = -1;
    limits.outputSink = &sink;
    const ProcessResult result = RunBoundedProcess(program, arguments, limits);
    if (result.outputDeclined)
        return true;
    if (!result.exitedNormally || result.exitCode != 0) {
        LogFailedRun(program, result);
        return false;
    }
    return true;
}

std::optional<QByteArray> OutputOfSuccessfulRun(const QString &program, const QStringList &arguments,
                                                const ProcessLimits &limits)
{
    ProcessResult result = RunBoundedProcess(program, arguments, limits);
    if (!result.exitedNormally || result.exitCode != 0) {
        LogFailedRun(program, result);
        return std::nullopt;
    }
    return std::move(result.output);
}

} // namespace torvane
