#pragma once
// The command line's answerer for the core's dialogs: everything goes to
// stderr as one line prefixed with the program's name, and nothing is asked.

#include "common/UserDialogs.h"

#include <QList>

namespace torvane::cli {

class CliDialogs final : public UserDialogs {
public:
    CliDialogs();
    ~CliDialogs() override;

    // Prints the text; a question is answered No, as nobody is there to ask.
    int messageBox(const QString &text, unsigned style) override;
    void reportFileError(const QString &path, const QString &cause) override;

    int fileErrorCount() const { return m_fileErrors; }

    // Errors on temporary files are held back and told here once per cause,
    // with their count: a full disk fails every movie the same way.
    void printTemporaryFileErrors();

private:
    struct HeldBack {
        QString cause;
        QString firstPath;
        int count = 0;
    };

    UserDialogs *m_previous = nullptr;
    int m_fileErrors = 0;
    QList<HeldBack> m_temporaryErrors;
};

// Writes "torvane-cli: " + text + "\n" to stderr, a multi-line text with its
// line breaks turned into "; " so it stays one line.
void PrintError(const QString &text);

} // namespace torvane::cli
