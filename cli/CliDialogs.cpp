#include "cli/CliDialogs.h"

#include <cstdio>

namespace torvane::cli {

CliDialogs::CliDialogs() : m_previous(SetUserDialogs(this)) {}

CliDialogs::~CliDialogs()
{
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
    PrintError(path + QStringLiteral(": ") + cause);
}

QByteArray ErrorLine(const QString &text)
{
    QString line = text;
    line.replace(u'\n', QStringLiteral("; "));
    return "torvane-cli: " + line.toUtf8() + '\n';
}

void PrintError(const QString &text)
{
    std::fputs(ErrorLine(text).constData(), stderr);
}

} // namespace torvane::cli
