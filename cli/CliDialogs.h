#pragma once
// The command line's answerer for the core's dialogs: everything goes to
// stderr as one line prefixed with the program's name, and nothing is asked.

#include "common/UserDialogs.h"

#include <QByteArray>
#include <QList>

namespace torvane {
class SourceReport;
struct SourceProblem;
}

namespace torvane::cli {

class CliDialogs final : public UserDialogs {
public:
    // Prints each line at once; answers for every thread.
    CliDialogs();
    // Keeps the lines in `lines` instead, and answers for the calling thread
    // only: sources worked on side by side keep their messages apart.
    explicit CliDialogs(QByteArray &lines);
    ~CliDialogs() override;
    CliDialogs(const CliDialogs &) = delete;
    CliDialogs &operator=(const CliDialogs &) = delete;

    // Prints the text; a question is answered No, as nobody is there to ask.
    int messageBox(const QString &text, unsigned style) override;
    void reportFileError(const QString &path, const QString &cause) override;

    // Tells what discovery met on a source, in its order: file errors as
    // "path: cause", messages whole, errors on temporary files held back;
    // names made safe and runs of alike messages counted (ShownOnTerminal).
    void tell(const SourceReport &report);

    // File errors told so far.
    int fileErrorCount() const { return m_fileErrors; }
    // Some part of a source told of was not read (SourceReport::anyUnread).
    bool partsUnread() const { return m_partsUnread; }

    // Errors on temporary files are held back and told here once per cause,
    // with their count: a full disk fails every movie the same way.
    void printTemporaryFileErrors();

    // One error line, printed or kept as this answerer's own.
    void error(const QString &text);

private:
    void holdBack(const QString &path, const QString &cause);

    struct HeldBack {
        QString cause;
        QString firstPath;
        int count = 0;
    };

    QByteArray *m_lines = nullptr;
    UserDialogs *m_previous = nullptr;
    int m_fileErrors = 0;
    bool m_partsUnread = false;
    QList<HeldBack> m_temporaryErrors;
};

// The problem as the terminal shows it: its names in the form EscapeName
// gives, alike details counted (CountRepeats).
QString ShownOnTerminal(const SourceProblem &problem);

// "torvane-cli: " + text + "\n", a multi-line text with its line breaks
// turned into "; " (after a colon: " ") so it stays one line, and every word
// that would not print as itself quoted (EscapeText).
QByteArray ErrorLine(const QString &text);
// Writes ErrorLine(text) to stderr.
void PrintError(const QString &text);

} // namespace torvane::cli
