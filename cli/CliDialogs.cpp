#include "cli/CliDialogs.h"

#include "cli/NameEscaping.h"
#include "common/TempFiles.h"

#include <cstdio>

namespace torvane::cli {

CliDialogs::CliDialogs() : m_previous(SetUserDialogs(this)) {}

CliDialogs::~CliDialogs()
{
    printTemporaryFileErrors();
    SetUserDialogs(m_previous);
}

int CliDialogs::messageBox(const QString &text, unsigned style)
{
    PrintError(text);
    return (style & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
}

void CliDialogs::reportFileError(const QString &path, const QString &cause)
{
    ++m_fileErrors;
    if (!path.startsWith(TempFolder())) {
        PrintError(EscapeName(path) + QStringLiteral(": ") + cause);
        return;
    }
    for (HeldBack &held : m_temporaryErrors) {
        if (held.cause == cause) {
            ++held.count;
            return;
        }
    }
    m_temporaryErrors.append({cause, path, 1});
}

void CliDialogs::printTemporaryFileErrors()
{
    for (const HeldBack &held : std::as_const(m_temporaryErrors)) {
        if (held.count == 1) {
            PrintError(EscapeName(held.firstPath) + QStringLiteral(": ") + held.cause);
            continue;
        }
        const QString folder = held.firstPath.left(held.firstPath.lastIndexOf(u'/') + 1);
        PrintError(QStringLiteral("%1 temporary files could not be written in %2: %3")
                       .arg(QString::number(held.count), EscapeName(folder), held.cause));
    }
    m_temporaryErrors.clear();
}

void PrintError(const QString &text)
{
    QString line = text;
    line.replace(u'\n', QStringLiteral("; "));
    std::fprintf(stderr, "torvane-cli: %s\n", qUtf8Printable(line));
}

} // namespace torvane::cli
