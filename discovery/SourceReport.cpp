/*
 * Collects what goes wrong while a source is scanned and turns it into the text the user reads.
 * The recording methods append to m_problems, and the counts and texts are worked out from that
 * list on each call, so problems keep the order they were met in. Each kind fills only the fields
 * its wording needs, which is why the text is chosen by kind. Error numbers become words when
 * recorded, not when shown.
 */
#include "discovery/SourceReport.h"

#include "common/RegularFile.h"

#include <algorithm>

namespace torvane {

namespace {

// Each phrase completes the sentence ScanStoppedText begins, so it starts in lower case and has no
// full stop. None gives an empty string; scanStopped() keeps that value out of the list.
QString WhatRanOut(ScanLimit limit)
{
    switch (limit) {
    case ScanLimit::Candidates:
        return QStringLiteral("it holds more candidate movies and tags than a source of its size can");
    case ScanLimit::Decoded:
        return QStringLiteral("its compressed movies decode to more bytes than a source of its size can");
    case ScanLimit::Kept:
        return QStringLiteral("its movies overlap into more bytes than a source of its size can hold");
    case ScanLimit::None:
        break;
    }
    return {};
}

QString ScanStoppedText(const QString &where, ScanLimit limit)
{
    const QString scan = where.isEmpty() ? QStringLiteral("The scan")
                                         : QStringLiteral("The scan of \"%1\"").arg(where);
    return scan + QStringLiteral(" stopped early: ") + WhatRanOut(limit)
           + QStringLiteral(". The movies found up to that point are listed.");
}

} // namespace

QString SourceChangedText()
{
    return QStringLiteral("The file changed while it was being read; nothing was listed from it.");
}

// File errors are named one by one, so a kind added later is not counted by fileErrorCount() until
// it is listed here, while isTold() accepts it at once.
bool SourceProblem::isFileError() const
{
    return kind == Kind::SourceUnread || kind == Kind::SourceChanged || kind == Kind::TempFileUnwritten;
}

bool SourceProblem::isTold() const
{
    return kind != Kind::MemberNotUnpacked;
}

bool SourceProblem::leftPartUnread() const
{
    // A RAR-packed source's ".swf" member that did not unpack is passed
    // over without a word, as the window passes it over; when the RAR route
    // gives nothing, the plain route's container walk reads the archive
    // again and says what it could not read.
    return kind != Kind::MemberNotUnpacked;
}

QString SourceProblem::describe() const
{
    switch (kind) {
    case Kind::SourceUnread:
    case Kind::SourceChanged:
    case Kind::TempFileUnwritten:
        return path + QStringLiteral(": ") + cause;
    case Kind::ScanStopped:
        return ScanStoppedText(path, limit);
    case Kind::ContainersInPart:
        // arg() runs on the heading alone, before the details are joined on, so a "%1" inside a
        // detail stays as it is.
        return QStringLiteral("Not everything in the containers of \"%1\" was read:\n").arg(path)
               + details.join(u'\n');
    case Kind::MemberNotUnpacked:
        // Both values go in with one arg() call, so a "%2" within the member's name is not taken
        // for the place of the cause.
        return QStringLiteral("%1 could not be unpacked: %2").arg(path, cause);
    }
    return {};
}

void SourceReport::sourceUnread(const QString &path, int error)
{
    m_problems.append({SourceProblem::Kind::SourceUnread, path, FileErrorText(error), ScanLimit::None, {}});
}

void SourceReport::sourceChanged(const QString &path)
{
    m_problems.append({SourceProblem::Kind::SourceChanged, path, SourceChangedText(), ScanLimit::None, {}});
}

void SourceReport::tempFileUnwritten(const QString &path, int error)
{
    m_problems.append({SourceProblem::Kind::TempFileUnwritten, path, FileErrorText(error), ScanLimit::None, {}});
}

void SourceReport::scanStopped(const QString &where, ScanLimit limit)
{
    // Callers can pass on a scan's limit unchecked, as ScanOpenedFile does.
    if (limit != ScanLimit::None)
        m_problems.append({SourceProblem::Kind::ScanStopped, where, {}, limit, {}});
}

void SourceReport::containersInPart(const QString &path, const QStringList &problems)
{
    if (!problems.isEmpty())
        m_problems.append({SourceProblem::Kind::ContainersInPart, path, {}, ScanLimit::None, problems});
}

// Such an entry alone makes ok() false while describe() stays empty and anyUnread() is false.
void SourceReport::memberNotUnpacked(const QString &member, const QString &why)
{
    m_problems.append({SourceProblem::Kind::MemberNotUnpacked, member, why, ScanLimit::None, {}});
}

int SourceReport::fileErrorCount() const
{
    return int(std::count_if(m_problems.cbegin(), m_problems.cend(),
                             [](const SourceProblem &problem) { return problem.isFileError(); }));
}

bool SourceReport::anyUnread() const
{
    return std::any_of(m_problems.cbegin(), m_problems.cend(),
                       [](const SourceProblem &problem) { return problem.leftPartUnread(); });
}

QString SourceReport::describe() const
{
    // A ContainersInPart entry spans several lines: with two one-line details it adds three.
    QStringList lines;
    for (const SourceProblem &problem : m_problems) {
        if (problem.isTold())
            lines.append(problem.describe());
    }
    return lines.join(u'\n');
}

} // namespace torvane
