#pragma once
// One started helper program, the unit the bounded runner waits on: in a
// process group of its own, tied to the thread that started it, with the
// default signal mask and dispositions whatever the front end blocks or
// ignores, its standard output and error as pipes. Ending it, explicitly or
// by the destructor, kills whatever of the group still runs and reaps the
// leader, so no helper or child of one outlives its run.

#include "common/UniqueFd.h"

#include <QString>
#include <QStringList>

#include <cstdint>

#include <sys/types.h>

namespace torvane {

struct ProcessLimits;

// The exit code of a child that could not execute its program.
inline constexpr int kExecFailedCode = 127;

class HelperProcess {
public:
    HelperProcess() = default;
    ~HelperProcess() { end(); }
    HelperProcess(const HelperProcess &) = delete;
    HelperProcess &operator=(const HelperProcess &) = delete;

    // Starts `program` (an absolute path) with `arguments`, standard input
    // /dev/null, under the address-space and file-size limits of `limits`.
    // False when no pipe or process could be made; a program that cannot be
    // executed starts and ends with kExecFailedCode.
    bool start(const QString &program, const QStringList &arguments, const ProcessLimits &limits);

    pid_t pid() const { return m_pid; }
    UniqueFd &output() { return m_out; }
    UniqueFd &errorOutput() { return m_err; }

    // True once the leader has ended; it stays unreaped until end().
    bool leaderEnded() const;
    // Waits at most `ms` for the leader to end.
    void waitForLeader(int ms) const;

    // Kills the group, reaps the leader and returns its wait status (-1
    // when nothing was started or reaping failed). Once only.
    int end();

private:
    pid_t m_pid = -1;
    UniqueFd m_out;
    UniqueFd m_err;
    UniqueFd m_ended;  // a process descriptor, readable once the leader ends
};

} // namespace torvane
