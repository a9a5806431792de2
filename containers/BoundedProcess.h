#pragma once
// Runs a helper program without a shell, with a wall-clock limit and an
// address-space limit, and collects its standard output in memory up to a cap.
// A stop request (StopRequest) ends it as soon as a limit would.

#include "containers/MemberByteSink.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace torvane {

struct ProcessLimits {
    int64_t maxOutputBytes = 0;    // more output than this kills the helper, whose first bytes are kept; reserved up front
    int64_t maxAddressSpace = 0;   // RLIMIT_AS of the helper, in bytes
    int timeoutMs = 0;             // wall-clock limit
    int64_t maxFileSize = 0;       // RLIMIT_FSIZE of the helper when positive: no file it writes grows past it
    // A folder the helper writes into, and the most bytes its files may
    // hold together: looked at every kFolderCheckMs while the helper runs
    // and once after it ends; more kills the helper.
    QString watchedFolder = {};
    int64_t maxFolderBytes = 0;
    // When valid, standard output is written there as it comes rather than
    // held (ProcessResult::output stays empty), under the same cap.
    int outputFd = -1;
    // When set (and no outputFd), standard output is handed to it as it
    // comes, under the same cap; a sink that wants no more ends the run.
    MemberByteSink *outputSink = nullptr;
};

struct ProcessResult {
    bool started = false;          // the program was found and executed
    bool exitedNormally = false;   // ended by itself within the limits
    int exitCode = -1;
    bool outputTooLarge = false;
    bool timedOut = false;
    bool stopped = false;          // a stop was requested while it ran
    bool folderTooLarge = false;   // the watched folder grew past its cap
    QByteArray output;             // standard output
    int64_t outputWritten = 0;     // bytes of it written to ProcessLimits::outputFd
    bool outputUnwritten = false;  // writing it there failed
    bool outputDeclined = false;   // the output sink wanted no more: the helper was ended
    QByteArray errorOutput;        // the start of standard error (kMaxErrorOutput bytes at most)
};

// Standard error kept of one run, for diagnostics; the rest is read and
// dropped, so a chatty helper never blocks on a full pipe.
inline constexpr qsizetype kMaxErrorOutput = 8 * 1024;

// How often a watched folder is measured while its helper runs.
inline constexpr int kFolderCheckMs = 100;

// Bytes in the regular files under `folder`, links not followed.
int64_t FolderBytes(const QString &folder);

// Runs `program` (an absolute path) with `arguments`; standard input is
// /dev/null. Never leaves the helper, or any process it started in its
// group, running: each run ends its group whichever way it ends.
ProcessResult RunBoundedProcess(const QString &program, const QStringList &arguments,
                                const ProcessLimits &limits);

// Hands the standard output to `sink` as it comes; true when the run ended
// by itself with exit code 0, or the sink wanted no more. Other endings go
// to the log as below.
bool StreamOfSuccessfulRun(const QString &program, const QStringList &arguments, ProcessLimits limits,
                           MemberByteSink &sink);

// The standard output of a run that ended by itself with exit code 0;
// nothing for any other ending, which goes to the "torvane.containers" log
// with the helper's standard error.
std::optional<QByteArray> OutputOfSuccessfulRun(const QString &program, const QStringList &arguments,
                                                const ProcessLimits &limits);

} // namespace torvane
