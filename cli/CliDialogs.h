#pragma once
// The command line's answerer for the core's dialogs: everything goes to
// stderr as one line prefixed with the program's name, and nothing is asked.

#include "common/UserDialogs.h"

#include <QByteArray>

namespace torvane::cli {

class CliDialogs final : public UserDialogs {
public:
    CliDialogs();
    ~CliDialogs() override;

    // Prints the text; a question is answered No, as nobody is there to ask.
    int messageBox(const QString &text, unsigned style) override;
    void reportFileError(const QString &path, const QString &cause) override;

    int fileErrorCount() const { return m_fileErrors; }

private:
    UserDialogs *m_previous = nullptr;
    int m_fileErrors = 0;
};

// "torvane-cli: " + text + "\n", a multi-line text with its line breaks
// turned into "; " so it stays one line.
QByteArray ErrorLine(const QString &text);
// Writes ErrorLine(text) to stderr.
void PrintError(const QString &text);

} // namespace torvane::cli
