#include "containers/HelperProcess.h"

#include "common/HelperGroups.h"
#include "common/PathBytes.h"
#include "containers/BoundedProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace torvane {

namespace {

// The helper's output pipe, and the most read at once, for large outputs.
constexpr int64_t kLargePipeBytes = int64_t{1} << 20;

// Everything the child needs, prepared before the fork: between fork and
// exec only async-signal-safe calls.
struct ChildPlan {
    const char *program;
    char *const *argv;
    int outFd;
    int errFd;
    int nullFd;
    rlim_t addressSpace;
    rlim_t fileSize;
    pid_t parent;
    sigset_t emptyMask;
};

void SetLimit(int resource, rlim_t value)
{
    const rlimit limit{value, value};
    ::setrlimit(resource, &limit);
}

// A front end blocks its termination signals in the threads that start
// helpers and may ignore some (SIGPIPE): both would be inherited through
// exec, leaving a helper deaf to the kill of a stop. The dispositions go
// first, so a signal arriving in between never runs one of our handlers
// in the child.
void ResetSignals(const sigset_t &emptyMask)
{
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
        if (signalNumber != SIGKILL && signalNumber != SIGSTOP)
            ::sigaction(signalNumber, &byDefault, nullptr);
    }
    ::sigprocmask(SIG_SETMASK, &emptyMask, nullptr);
}

[[noreturn]] void RunChild(const ChildPlan &plan)
{
    // Its own group, so that one kill reaches the children it starts too.
    ::setpgid(0, 0);
    // Gone with the thread that waits for it, should our process die
    // without ending it; a parent gone before this call is seen here.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != plan.parent)
        ::_exit(kExecFailedCode);
    ResetSignals(plan.emptyMask);
    ::dup2(plan.nullFd, STDIN_FILENO);
    ::dup2(plan.outFd, STDOUT_FILENO);
    ::dup2(plan.errFd, STDERR_FILENO);
    ::close_range(3, ~0U, 0);
    if (plan.addressSpace > 0)
        SetLimit(RLIMIT_AS, plan.addressSpace);
    if (plan.fileSize > 0)
        SetLimit(RLIMIT_FSIZE, plan.fileSize);
    SetLimit(RLIMIT_CORE, 0);
    ::execv(plan.program, plan.argv);
    ::_exit(kExecFailedCode);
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

} // namespace

bool HelperProcess::start(const QString &program, const QStringList &arguments, const ProcessLimits &limits)
{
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
        return false;
    UniqueFd null(::open("/dev/null", O_RDWR | O_CLOEXEC));
    if (!null)
        return false;
    // Only our end: the helper writes its standard error as usual.
    ::fcntl(err.read.get(), F_SETFL, ::fcntl(err.read.get(), F_GETFL) | O_NONBLOCK);
    // A helper writing megabytes stalls on the default 64 KiB pipe every
    // few of its writes, and waits for us each time; a larger pipe costs
    // nothing when the system refuses it.
    if (limits.maxOutputBytes > kLargePipeBytes)
        ::fcntl(out.write.get(), F_SETPIPE_SZ, static_cast<int>(kLargePipeBytes));

    ChildPlan plan{encoded.front().constData(), argv.data(), out.write.get(), err.write.get(), null.get(),
                   static_cast<rlim_t>(limits.maxAddressSpace), static_cast<rlim_t>(limits.maxFileSize),
                   ::getpid(), {}};
    sigemptyset(&plan.emptyMask);
    const pid_t pid = ::fork();
    if (pid == 0)
        RunChild(plan);
    if (pid < 0)
        return false;
    // Made here as well as in the child: whichever runs first, the group
    // exists before anything can be sent to it.
    ::setpgid(pid, pid);
    m_pid = pid;
    RememberHelperGroup(pid);
    m_out = std::move(out.read);
    m_err = std::move(err.read);
    m_ended.reset(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    return true;
}

bool HelperProcess::leaderEnded() const
{
    if (m_pid <= 0)
        return true;
    siginfo_t info{};
    // WNOWAIT: the leader stays a zombie, holding its pid and the group's
    // id until end() has killed the rest of the group.
    while (::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        if (errno != EINTR)
            return true;
    }
    return info.si_pid == m_pid;
}

void HelperProcess::waitForLeader(int ms) const
{
    // Without a process descriptor from the kernel, the end is looked for
    // every millisecond.
    if (!m_ended) {
        ::usleep(1000);
        return;
    }
    pollfd wait{m_ended.get(), POLLIN, 0};
    ::poll(&wait, 1, std::max(ms, 1));
}

int HelperProcess::end()
{
    if (m_pid <= 0)
        return -1;
    const pid_t pid = std::exchange(m_pid, -1);
    ::kill(-pid, SIGKILL);
    ForgetHelperGroup(pid);
    m_out.reset();
    m_ended.reset();
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}

} // namespace torvane
