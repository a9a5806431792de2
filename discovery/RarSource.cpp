#include "discovery/RarSource.h"

#include "common/RegularFile.h"
#include "common/StopRequest.h"
#include "containers/MemberSpill.h"
#include "containers/RarArchive.h"
#include "discovery/DiscoveryLog.h"
#include "discovery/MovieCandidate.h"
#include "discovery/SourceReport.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <limits>

#include <unistd.h>

namespace torvane {

bool IsRarPackedExe(const QString &path, SourceReport &report)
{
    const RegularFile file = OpenRegularFile(path);
    // A pipe or a device is refused by the scan that follows, once.
    if (file.error != 0 && file.error != kNotRegularFile)
        report.sourceUnread(path, file.error);
    if (!file || file.size <= kRarArchiveOffset)
        return false;
    char word[4];
    return ::pread(file.fd.get(), word, sizeof word, kRarArchiveOffset) == sizeof word
           && std::memcmp(word, "Rar!", sizeof word) == 0;
}

bool HasSwfExtension(const QString &memberName)
{
    const qsizetype point = memberName.lastIndexOf(QLatin1Char('.'));
    if (point < 0)
        return false;
    const QStringView extension = QStringView(memberName).mid(point);
    if (extension.contains(QLatin1Char('\\')) || extension.contains(QLatin1Char(' ')))
        return false;
    return extension.compare(QLatin1String(".swf"), Qt::CaseInsensitive) == 0;
}

namespace {

// The spilled member's bytes: in memory, or its file mapped through
// `file`, which keeps the mapping; nothing when the file cannot be mapped.
const uint8_t *SpillBytes(const MemberSpill &spill, QFile &file)
{
    if (spill.file().isEmpty())
        return reinterpret_cast<const uint8_t *>(spill.inMemory().constData());
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    return file.map(0, spill.length());
}

void NoteFileErrors(RarArchive &archive, SourceReport &report)
{
    for (const RarFileError &failed : archive.takeFileErrors()) {
        if (failed.temporaryFile)
            report.tempFileUnwritten(failed.path, failed.error);
        else
            report.sourceUnread(failed.path, failed.error);
    }
}

} // namespace

bool FindMoviesInRar(const QString &path, MovieSink &sink, SourceReport &report)
{
    RarArchive archive;
    if (const IoResult opened = archive.open(path, kRarArchiveOffset); !opened) {
        qCDebug(lcDiscovery).noquote() << "cannot read the archive part of" << path << ":"
                             << qt_error_string(opened.error);
        report.sourceUnread(path, opened.error);
        return false;
    }
    const int64_t archiveLength = archive.length();
    if (archiveLength <= 0)
        return false;
    for (const RarMember &member : archive.members()) {
        if (StopRequested())
            break;
        if (!HasSwfExtension(member.name))
            continue;
        // Each member's bytes live only while it is handled, in memory
        // when small and else in a file, read where they lie.
        MemberSpill spill;
        const bool unpacked = archive.stream(member, std::numeric_limits<int64_t>::max(), spill);
        NoteFileErrors(archive, report);
        if (!unpacked || !spill.error().isEmpty()) {
            // Skipped without a word to the user, as a member that holds no
            // movie is; the log and the report keep why.
            const QString why = spill.error().isEmpty() ? archive.lastFailure() : spill.error();
            qCDebug(lcDiscovery).noquote() << "cannot unpack" << member.name << "of" << path << ":" << why;
            report.memberNotUnpacked(member.name, why);
            continue;
        }
        if (spill.length() < kRarMovieLeadBytes)
            continue;
        QFile spilled(spill.file());
        const uint8_t *bytes = SpillBytes(spill, spilled);
        if (!bytes) {
            report.memberNotUnpacked(member.name, spilled.errorString());
            continue;
        }
        AcceptMovieCandidate(bytes + kRarMovieLeadBytes, bytes + spill.length(), archiveLength, -1, sink, report);
    }
    // The archive object removes its copy, if unar needed one, as it goes.
    return true;
}

bool FindMoviesInRar(const QString &path, MovieList *list, SourceReport &report)
{
    if (!list)
        return false;
    TempFileMovieSink sink(*list, report);
    return FindMoviesInRar(path, sink, report);
}

} // namespace torvane
