#pragma once
// What befell a source on its way through discovery, besides the movies it
// gave: each thing its user is to hear of, in the order it happened, each
// with its own words. Discovery hands this back instead of talking to the
// user; the window shows it and the command line prints it.

#include "discovery/ScanBudget.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace torvane {

struct SourceProblem {
    enum class Kind : uint8_t {
        SourceUnread,       // `path` (the source) could not be read: `cause`
        SourceChanged,      // `path` changed while it was read
        TempFileUnwritten,  // the temporary file `path` could not be written: `cause`
        ScanStopped,        // `limit` stopped the scan of `path` (a member chain; empty: a member alone)
        ContainersInPart,   // what in the containers of `path` was not read: `details`
        MemberNotUnpacked,  // the ".swf" member `path` of a RAR-packed source did not unpack
    };

    Kind kind = Kind::SourceUnread;
    QString path;
    QString cause;
    ScanLimit limit = ScanLimit::None;
    QStringList details;

    // Told as a file error: the file `path` and why (`cause`).
    bool isFileError() const;
    // Told to the user at all: a member that did not unpack is skipped
    // without a word (the log has it).
    bool isTold() const;
    // Some part of the source was not read, or read only in part: every
    // kind but the silent one says so, any kind added later included.
    bool leftPartUnread() const;
    // The words the user reads: "path: cause" for a file error, else the
    // whole message.
    QString describe() const;
};

class SourceReport {
public:
    // An errno value (or kNotRegularFile) that reading the source gave.
    void sourceUnread(const QString &path, int error);
    void sourceChanged(const QString &path);
    void tempFileUnwritten(const QString &path, int error);
    // Nothing for ScanLimit::None.
    void scanStopped(const QString &where, ScanLimit limit);
    // Nothing when `problems` is empty.
    void containersInPart(const QString &path, const QStringList &problems);
    void memberNotUnpacked(const QString &member, const QString &why);

    const QList<SourceProblem> &problems() const { return m_problems; }
    // Nothing went wrong: no problem of any kind.
    bool ok() const { return m_problems.isEmpty(); }
    explicit operator bool() const { return ok(); }
    // File errors told (source and temporary files alike).
    int fileErrorCount() const;
    // A problem that left some part of the source unread was met.
    bool anyUnread() const;
    // Every told problem's words, one a line.
    QString describe() const;

private:
    QList<SourceProblem> m_problems;
};

// The error told when a source changed while it was read.
QString SourceChangedText();

} // namespace torvane
