#include "containers/BoundedProcess.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace torvane {

namespace {

constexpr int kExecFailedCode = 127;

// Between fork and exec only async-signal-safe calls: everything the child
// needs is prepared before the fork.
[[noreturn]] void runChild(const char *program, char *const argv[], int outFd, int nullFd,
                           rlim_t addressSpace, rlim_t fileSize)
{
    ::dup2(nullFd, STDIN_FILENO);
    ::dup2(outFd, STDOUT_FILENO);
    ::dup2(nullFd, STDERR_FILENO);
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
        result.exitedNormally = !result.timedOut && !result.outputTooLarge;
        result.started = result.exitCode != kExecFailedCode;
    }
}

} // namespace

ProcessResult RunBoundedProcess(const QString &program, const QStringList &arguments,
                                const ProcessLimits &limits)
{
    ProcessResult result;
    std::vector<QByteArray> encoded;
    encoded.push_back(QFile::encodeName(program));
    for (const QString &argument : arguments)
        encoded.push_back(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (QByteArray &item : encoded)
        argv.push_back(item.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return result;
    const int nullFd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nullFd < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return result;
    }

    const pid_t pid = ::fork();
    if (pid == 0)
        runChild(encoded.front().constData(), argv.data(), pipeFds[1], nullFd,
                 static_cast<rlim_t>(limits.maxAddressSpace), static_cast<rlim_t>(limits.maxFileSize));
    ::close(pipeFds[1]);
    ::close(nullFd);
    if (pid < 0) {
        ::close(pipeFds[0]);
        return result;
    }
    result.started = true;

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(limits.timeoutMs);
    // The cap is the size the caller expects: reserving it spares the
    // doubling copies of a growing buffer.
    result.output.reserve(static_cast<qsizetype>(limits.maxOutputBytes));
    char chunk[64 * 1024];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            break;
        }
        pollfd fd{pipeFds[0], POLLIN, 0};
        const int ready = ::poll(&fd, 1, static_cast<int>(left.count()));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (ready == 0)
            continue; // the deadline check above ends the wait
        const ssize_t n = ::read(pipeFds[0], chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            break;
        }
        if (n == 0)
            break; // the helper closed its output
        if (result.output.size() + n > limits.maxOutputBytes) {
            result.outputTooLarge = true;
            break;
        }
        result.output.append(chunk, static_cast<qsizetype>(n));
    }
    ::close(pipeFds[0]);
    if (result.timedOut || result.outputTooLarge)
        ::kill(pid, SIGKILL);
    else {
        // Output closed: give the helper the rest of its time to exit.
        // A helper that keeps running without output is killed at the deadline.
        for (;;) {
            int status = 0;
            const pid_t done = ::waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                if (WIFEXITED(status)) {
                    result.exitCode = WEXITSTATUS(status);
                    result.started = result.exitCode != kExecFailedCode;
                    result.exitedNormally = true;
                }
                return result;
            }
            if (done < 0 && errno != EINTR)
                return result;
            if (Clock::now() >= deadline) {
                result.timedOut = true;
                ::kill(pid, SIGKILL);
                break;
            }
            ::usleep(10 * 1000);
        }
    }
    reap(pid, result);
    return result;
}

std::optional<QByteArray> OutputOfSuccessfulRun(const QString &program, const QStringList &arguments,
                                                const ProcessLimits &limits)
{
    ProcessResult result = RunBoundedProcess(program, arguments, limits);
    if (!result.exitedNormally || result.exitCode != 0)
        return std::nullopt;
    return std::move(result.output);
}

} // namespace torvane
