/*
 * Receives the core's messages and turns each into one escaped line, sent to stderr or appended to
 * a caller's buffer. An object registers itself on construction and puts the previous answerer
 * back on destruction, so nested ones must end in reverse order. Errors on temporary files are
 * gathered by cause until printTemporaryFileErrors, which the destructor also calls.
 */
#include "cli/CliDialogs.h"

#include "cli/NameEscaping.h"
#include "cli/RepeatedLines.h"
#include "discovery/SourceReport.h"

#include <cstdio>

namespace torvane::cli {

CliDialogs::CliDialogs() : m_previous(SetUserDialogs(this)) {}

CliDialogs::CliDialogs(QByteArray &lines) : m_lines(&lines), m_previous(SetThreadUserDialogs(this)) {}

// Held-back errors are told first, so a buffer given to the constructor must still exist here. The
// buffered form has to end on the thread that made it, as it restores that thread's answerer.
CliDialogs::~CliDialogs()
{
    printTemporaryFileErrors();
    if (m_lines)
        SetThreadUserDialogs(m_previous);
    else
        SetUserDialogs(m_previous);
}

void CliDialogs::error(const QString &text)
{
    if (m_lines)
        *m_lines += ErrorLine(text);
    else
        PrintError(text);
}

// The low bits of the style select the buttons: MB_YESNO is answered IDNO, any other set IDOK,
// whatever buttons it offers.
int CliDialogs::messageBox(const QString &text, unsigned style)
{
    error(text);
    return (style & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
}

void CliDialogs::reportFileError(const QString &path, const QString &cause)
{
    ++m_fileErrors;
    error(EscapeName(path) + QStringLiteral(": ") + EscapeText(cause));
}

// The lines are collected before any is printed, because a run of alike ones can be counted only
// when it is complete. A file error counts towards fileErrorCount even if its line is held back.
void CliDialogs::tell(const SourceReport &report)
{
    QStringList lines;
    for (const SourceProblem &problem : report.problems()) {
        if (!problem.isTold())
            continue;
        if (problem.isFileError())
            ++m_fileErrors;
        if (problem.kind == SourceProblem::Kind::TempFileUnwritten)
            holdBack(problem.path, problem.cause);
        else
            lines.append(ShownOnTerminal(problem));
    }
    for (const QString &line : CountRepeats(lines))
        error(line);
    m_partsUnread = m_partsUnread || report.anyUnread();
}

// Keeps one entry per cause with the first path met; later paths only raise the count.
void CliDialogs::holdBack(const QString &path, const QString &cause)
{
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
            error(EscapeName(held.firstPath) + QStringLiteral(": ") + held.cause);
            continue;
        }
        // "/tmp/a/x.swf" gives "/tmp/a/". A path without a slash gives an empty folder, as
        // lastIndexOf returns -1.
        const QString folder = held.firstPath.left(held.firstPath.lastIndexOf(u'/') + 1);
        error(QStringLiteral("%1 temporary files could not be written in %2: %3")
                       .arg(QString::number(held.count), EscapeName(folder), held.cause));
    }
    // Emptied so that a second call, such as the destructor's, does not repeat the lines.
    m_temporaryErrors.clear();
}

QString ShownOnTerminal(const SourceProblem &problem)
{
    // The problem's own words, with every name and back end's text in it
    // made safe first, and a run of alike details counted.
    SourceProblem shown = problem;
    shown.path = EscapeName(problem.path);
    shown.cause = EscapeText(problem.cause);
    shown.details.clear();
    for (const QString &detail : CountRepeats(problem.details))
        shown.details.append(EscapeText(detail));
    QString text = shown.describe();
    // Where EscapeName changed the path, the double quotes directly round it are dropped, so that
    // the escaped form stands alone in the sentence.
    if (shown.path != problem.path)
        text.replace(u'"' + shown.path + u'"', shown.path);
    return text;
}

QByteArray ErrorLine(const QString &text)
{
    // Each line made safe on its own, whatever names reached it unquoted; a
    // heading that ends in a colon runs on into its first line.
    const QStringList parts = text.split(u'\n');
    QString line;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // The separator depends on the part before: "Cannot write:\na\nb" becomes "Cannot write:
        // a; b".
        if (i > 0)
            line += parts[i - 1].endsWith(u':') ? QStringLiteral(" ") : QStringLiteral("; ");
        line += EscapeText(parts[i]);
    }
    return "torvane-cli: " + line.toUtf8() + '\n';
}

void PrintError(const QString &text)
{
    std::fputs(ErrorLine(text).constData(), stderr);
}

} // namespace torvane::cli
