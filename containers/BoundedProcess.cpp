#include "containers/BoundedProcess.h"

#include "common/PathBytes.h"
#include "common/UniqueFd.h"
#include "containers/ContainersLog.h"


#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace torvane {

namespace {

constexpr int kExecFailedCode = 127;
// The helper's output pipe, and the most read at once, for large outputs.
constexpr int64_t kLargePipeBytes = int64_t{1} << 20;

// Between fork and exec only async-signal-safe calls: everything the child
// needs is prepared before the fork.
[[noreturn]] void runChild(const char *program, char *const argv[], int outFd, int errFd,
                           int nullFd, rlim_t addressSpace, rlim_t fileSize)
{
    ::dup2(nullFd, STDIN_FILENO);
    ::dup2(outFd, STDOUT_FILENO);
    ::dup2(errFd, STDERR_FILENO);
    ::close_range(3, ~0U, 0);
    if (addressSpace > 0) {
        const rlimit limit{addressSpace, addressSpace};
        ::setrlimit(RLIMIT_AS, &limit);
    }
    if (fileSize > 0) {
        const rlimit limit{fileSize, fileSize};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::execv(program, argv);
    ::_exit(kExecFailedCode);
}

void reap(pid_t pid, ProcessResult &result)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return;
    }
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
        result.exitedNormally = !result.timedOut && !result.outputTooLarge && !result.folderTooLarge;
        result.started = result.exitCode != kExecFailedCode;
    }
}

// The two ends of a pipe, each owned.
struct Pipe {
    UniqueFd read;
    UniqueFd write;
    bool open()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        read.reset(fds[0]);
        write.reset(fds[1]);
        return true;
    }
};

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
    bool watching() const { return !m_folder.isEmpty(); }
    // True when the folder is over its cap; `now` skips the wait.
    bool over(bool now = false)
    {
        if (!watching())
            return false;
        const auto time = std::chrono::steady_clock::now();
        if (!now && time < m_next)
            return false;
        m_next = time + std::chrono::milliseconds(kFolderCheckMs);
        return FolderBytes(m_folder) > m_max;
    }

private:
    QString m_folder;
    int64_t m_max;
    std::chrono::steady_clock::time_point m_next = std::chrono::steady_clock::now();
};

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
    std::vector<QByteArray> encoded;
    encoded.push_back(PathToBytes(program));
    for (const QString &argument : arguments)
        encoded.push_back(PathToBytes(argument));
    std::vector<char *> argv;
    for (QByteArray &item : encoded)
        argv.push_back(item.data());
    argv.push_back(nullptr);

    Pipe out;
    Pipe err;
    if (!out.open() || !err.open())
        return result;
    UniqueFd null(::open("/dev/null", O_RDWR | O_CLOEXEC));
    if (!null)
        return result;
    // Only our end: the helper writes its standard error as usual.
    ::fcntl(err.read.get(), F_SETFL, ::fcntl(err.read.get(), F_GETFL) | O_NONBLOCK);
    // A helper writing megabytes stalls on the default 64 KiB pipe every
    // few of its writes, and waits for us each time; a larger pipe costs
    // nothing when the system refuses it.
    if (limits.maxOutputBytes > kLargePipeBytes)
        ::fcntl(out.write.get(), F_SETPIPE_SZ, static_cast<int>(kLargePipeBytes));

    const pid_t pid = ::fork();
    if (pid == 0)
        runChild(encoded.front().constData(), argv.data(), out.write.get(), err.write.get(),
                 null.get(), static_cast<rlim_t>(limits.maxAddressSpace),
                 static_cast<rlim_t>(limits.maxFileSize));
    out.write.reset();
    err.write.reset();
    null.reset();
    if (pid < 0)
        return result;
    result.started = true;

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(limits.timeoutMs);
    FolderWatch folder(limits);
    // The cap is the size the caller expects: reserving it spares the
    // doubling copies of a growing buffer.
    // One byte more tells a helper over its cap from one that stops at it;
    // the output is read straight into it.
    result.output.reserve(static_cast<qsizetype>(limits.maxOutputBytes) + 1);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            break;
        }
        // Both pipes are watched, so a helper that fills its standard error
        // never stalls its output. A closed standard error (-1) is skipped.
        pollfd fds[2] = {{out.read.get(), POLLIN, 0}, {err.read.valid() ? err.read.get() : -1, POLLIN, 0}};
        const int wait = folder.watching() ? std::min<int>(static_cast<int>(left.count()), kFolderCheckMs)
                                           : static_cast<int>(left.count());
        const int ready = ::poll(fds, 2, wait);
        if (folder.over()) {
            result.folderTooLarge = true;
            break;
        }
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (ready == 0)
            continue; // the deadline check above ends the wait
        if (fds[1].revents != 0)
            drainErrorOutput(err.read, result.errorOutput);
        if (fds[0].revents == 0)
            continue;
        const qsizetype had = result.output.size();
        const auto room =
            static_cast<qsizetype>(std::min<int64_t>(kLargePipeBytes, limits.maxOutputBytes - had + 1));
        result.output.resize(had + room);
        const ssize_t n = ::read(out.read.get(), result.output.data() + had, static_cast<size_t>(room));
        result.output.resize(had + std::max<ssize_t>(n, 0));
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            break;
        }
        if (n == 0)
            break; // the helper closed its output
        if (result.output.size() > limits.maxOutputBytes) {
            // The output keeps its first maxOutputBytes: a caller cutting
            // a stream into members still has every member before the cap.
            result.output.truncate(static_cast<qsizetype>(limits.maxOutputBytes));
            result.outputTooLarge = true;
            break;
        }
    }
    out.read.reset();
    if (result.timedOut || result.outputTooLarge || result.folderTooLarge)
        ::kill(pid, SIGKILL);
    else {
        // Output closed: give the helper the rest of its time to exit.
        // A helper that keeps running without output is killed at the deadline.
        // Its end is waited for on a process descriptor where the kernel
        // gives one, else looked for every millisecond.
        UniqueFd ended(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
        for (;;) {
            int status = 0;
            const pid_t done = ::waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                if (WIFEXITED(status)) {
                    result.exitCode = WEXITSTATUS(status);
                    result.started = result.exitCode != kExecFailedCode;
                    result.exitedNormally = true;
                }
                // Whatever it wrote since the last look counts too.
                if (folder.over(true)) {
                    result.folderTooLarge = true;
                    result.exitedNormally = false;
                }
                // What it wrote to standard error before it ended is in the pipe.
                drainErrorOutput(err.read, result.errorOutput);
                return result;
            }
            if (done < 0 && errno != EINTR)
                return result;
            if (Clock::now() >= deadline) {
                result.timedOut = true;
                ::kill(pid, SIGKILL);
                break;
            }
            if (folder.over()) {
                result.folderTooLarge = true;
                ::kill(pid, SIGKILL);
                break;
            }
            if (ended) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
                pollfd wait{ended.get(), POLLIN, 0};
                ::poll(&wait, 1, static_cast<int>(std::clamp<int64_t>(left.count(), 1, kFolderCheckMs)));
            } else {
                ::usleep(1000);
            }
        }
    }
    reap(pid, result);
    drainErrorOutput(err.read, result.errorOutput);
    return result;
}

std::optional<QByteArray> OutputOfSuccessfulRun(const QString &program, const QStringList &arguments,
                                                const ProcessLimits &limits)
{
    ProcessResult result = RunBoundedProcess(program, arguments, limits);
    if (!result.exitedNormally || result.exitCode != 0) {
        qCDebug(lcContainers).noquote().nospace()
            << program << " failed (" << EndingText(result) << "): "
            << QString::fromLocal8Bit(result.errorOutput).trimmed();
        return std::nullopt;
    }
    return std::move(result.output);
}

} // namespace torvane
