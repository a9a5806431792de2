#pragma once
// Names and creates the temporary files that hold found movies. They live
// in a private folder of this run (mode 0700, inside the system's temporary
// folder), so no other user can read them or plant a name there, leftovers
// of other runs never slow the numbering, and the whole folder goes at the
// end of the run.

#include <QString>

class QFile;

namespace torvane {

// The system's folder for temporary files, ending in exactly one separator:
// $TMPDIR when it is an absolute path naming a folder we may write in, else
// /tmp.
QString TempFolder();

// A path made for this run, or on failure the errno value and the name that
// could not be made (the folder when no name was reached).
struct TempPathResult {
    QString path;
    int error = 0;
    bool ok() const { return error == 0; }
    explicit operator bool() const { return ok(); }
};

// This run's private folder inside TempFolder(), ending in one separator,
// made (mode 0700) on first use. A new one is made when TempFolder()
// changes.
TempPathResult RunTempFolder();

// Removes the run's private folder with everything below it, subfolders
// and their contents included, never following a symlink (the next use
// makes a new one). Async-signal-safe: a signal handler may call it. Also
// runs at the normal end of the process.
void RemoveRunTempFolder();

// First path run folder + prefix + n + "." + extension (n from 0) that no
// file or folder takes. Nothing is created. The search goes on from where
// the last one ended, so that n names cost n probes in all, not n².
QString MakeFreeTempFileName(const QString &prefix = QStringLiteral("~"),
                             const QString &extension = QStringLiteral("tmp"));

using CreatedTempFile = TempPathResult;

// Creates the first free name exclusively, mode 0600 (never following a
// symlink, never truncating a file that appeared after the probe) and opens
// it in `file` for writing.
CreatedTempFile CreateFreeTempFile(const QString &prefix, const QString &extension, QFile &file);

} // namespace torvane
