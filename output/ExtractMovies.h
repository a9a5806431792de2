#pragma once
// Copying the ticked movies into the destination folder, for the window's
// Extract button and for the command-line front end alike.

#include "movies/MovieRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace torvane {

// The entries to extract, as the window's list box or the CLI offers them.
class ExtractEntrySource {
public:
    virtual ~ExtractEntrySource() = default;
    // Asked afresh before every entry.
    virtual int count() const = 0;
    virtual bool isChecked(int index) const = 0;
    // The entry's movie record; nullptr for an entry without one.
    virtual const embed_headinf *record(int index) const = 0;
    // The entry's text, which is also the copy's file name.
    virtual QString text(int index) const = 0;
    // The folders under the destination the copy goes in, outermost first,
    // each a single plain name; none for the destination itself. Each is
    // made when missing and entered only when it is a real folder.
    virtual QStringList folders(int /*index*/) const { return {}; }
    // The destination folder, taken as it stands, read at the first ticked
    // entry.
    virtual QString destination() const = 0;
    // How many of the destination's last levels the tool named itself
    // rather than the user: each must be a real folder, and one that is a
    // symbolic link is refused, never followed (OpenDestinationFolder).
    virtual int ownLevels() const { return 0; }
};

// What to do when the destination folder does not exist.
enum class MissingDestination {
    AskFirst,       // the user is asked and told of a failure (EnsureDirectory)
    CreateSilently, // it is created without a word; the caller reports failure
};

struct MovieNotWritten {
    QString name;    // the entry's text, after its folders
    QString reason;  // "already exists" (translated) or the system's text
    int error = 0;   // the errno behind it
};

struct ExtractReport {
    // False when the destination was missing and was not made: nothing was
    // copied, and the walk stopped at the first ticked entry.
    bool destinationReady = true;
    int destinationError = 0;  // errno of the failed creation or opening
    QString destination;       // as read at the first ticked entry
    QStringList written;       // target paths, in entry order
    QList<MovieNotWritten> notWritten;
};

// Copies every ticked entry's temporary file to destination + "/" + its
// folders + entry text, never replacing an existing file.
ExtractReport ExtractMovies(const ExtractEntrySource &entries, MissingDestination missing);

// The lines naming each movie not written and why, for message and console.
QString NotWrittenLines(const QList<MovieNotWritten> &notWritten);

// The window's Extract command. Nothing ticked and an empty destination are
// told at once; otherwise ExtractMovies asking first, then one result: the
// closing message when every ticked movie was written, else how many were
// written into which folder and each movie that was not, with its reason.
ExtractReport RunExtractCommand(const ExtractEntrySource &entries);

} // namespace torvane
