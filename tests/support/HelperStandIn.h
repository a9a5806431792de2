#pragma once
// A stand-in for a helper program that hides from an ordinary kill: it
// ignores SIGTERM, SIGINT and SIGHUP, starts a child that does the same,
// writes both pids into a folder of the test, and then waits (or does what
// the test adds). What a test checks afterwards is that neither process is
// left running, whichever way the run ended.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QThread>

#include <functional>

#include <sys/types.h>

namespace torvane::test {

// The script, for /bin/sh. `marker` is a folder: the stand-in writes
// "leader" and "child" in it, each holding a pid, the leader's last.
// `then` runs after that (default: wait for ever).
inline QByteArray HelperStandInScript(const QString &marker, const QByteArray &then = "exec sleep 600")
{
    return "#!/bin/sh\n"
           "trap '' TERM INT HUP\n"
           "sh -c \"trap '' TERM INT HUP; exec sleep 600\" </dev/null >/dev/null 2>&1 &\n"
           "echo $! > '" + marker.toUtf8() + "/child.part' && mv '" + marker.toUtf8() + "/child.part' '"
           + marker.toUtf8() + "/child'\n"
           "echo $$ > '" + marker.toUtf8() + "/leader.part' && mv '" + marker.toUtf8() + "/leader.part' '"
           + marker.toUtf8() + "/leader'\n"
           + then + '\n';
}

// Writes the stand-in as an executable file `path`.
inline bool WriteHelperStandIn(const QString &path, const QString &marker, const QByteArray &then = "exec sleep 600")
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(HelperStandInScript(marker, then)) < 0)
        return false;
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The pid a stand-in wrote as `name` into `marker`; 0 while there is none.
inline pid_t StandInPid(const QString &marker, const QString &name)
{
    QFile file(marker + u'/' + name);
    return file.open(QIODevice::ReadOnly) ? pid_t(file.readAll().trimmed().toInt()) : 0;
}

// True while `pid` names a process that has not ended (a zombie has).
inline bool ProcessRuns(pid_t pid)
{
    if (pid <= 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // "pid (name) state ...": the name may hold anything but ends at the last ')'.
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && close + 2 < line.size() && line[close + 2] != 'Z' && line[close + 2] != 'X';
}

// Waits, looking every few milliseconds, until `state` holds or the safety
// net of `seconds` runs out; whether it holds in the end.
inline bool WaitFor(const std::function<bool()> &state, int seconds = 60)
{
    const QDeadlineTimer deadline(seconds * 1000);
    while (!state()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

} // namespace torvane::test
