#include "discovery/RarSource.h"

#include "common/RegularFile.h"
#include "common/StopRequest.h"
#include "containers/MemberSpill.h"
#include "containers/RarArchive.h"
#include "discovery/DiscoveryLog.h"
#include "discovery/MovieCandidate.h"
#include "discovery/SourceReport.h"
#include "discovery/VisitedMember.h"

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

// Hands on the movies of one member: each marked with the member's name,
// so that the files it loads are looked for among the other members, and
// its outer movies numbered among all the archive's movies (the scan of a
// member numbers them from its own start).
class MemberMovies final : public MovieSink {
public:
    MemberMovies(MovieSink &sink, const QString &member, qsizetype &taken)
        : m_sink(sink), m_member(member), m_taken(taken), m_first(taken)
    {
    }

    bool accept(embed_headinf &record) override
    {
        const QList<qsizetype> ordinals = record.inside;
        for (qsizetype &outer : record.inside)
            outer += m_first;
        record.members = QStringList{m_member};
        const bool taken = m_sink.accept(record);
        record.inside = ordinals;
        if (taken)
            ++m_taken;
        return taken;
    }
    qsizetype held() const override { return m_sink.held(); }
    void withdrawTo(qsizetype count) override { m_sink.withdrawTo(count); }
    void foundDeeper(qsizetype index, const embed_headinf &deeper) override { m_sink.foundDeeper(index, deeper); }

private:
    MovieSink &m_sink;
    QString m_member;
    qsizetype &m_taken;
    qsizetype m_first;
};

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
    qsizetype taken = 0;
    for (const RarMember &member : archive.members()) {
        if (StopRequested())
            break;
        if (member.isDirectory)
            continue;
        const QStringList inside{member.name};
        const bool movie = HasSwfExtension(member.name);
        // Every member is where a movie's files may lie; only those whose
        // bytes are wanted are unpacked for it.
        if (!movie && !sink.wantsMemberBytes(inside)) {
            sink.memberVisited(inside, VisitedMember{});
            continue;
        }
        // Each member's bytes live only while it is handled, in memory
        // when small and else in a file, read where they lie.
        MemberSpill spill;
        const bool unpacked = archive.stream(member, std::numeric_limits<int64_t>::max(), spill);
        NoteFileErrors(archive, report);
        if (!unpacked || !spill.error().isEmpty()) {
            sink.memberVisited(inside, VisitedMember{});
            // Skipped without a word to the user, as a member that holds no
            // movie is; the log and the report keep why.
            const QString why = spill.error().isEmpty() ? archive.lastFailure() : spill.error();
            qCDebug(lcDiscovery).noquote() << "cannot unpack" << member.name << "of" << path << ":" << why;
            if (movie)
                report.memberNotUnpacked(member.name, why);
            continue;
        }
        QFile spilled(spill.file());
        const uint8_t *bytes = SpillBytes(spill, spilled);
        if (!bytes) {
            sink.memberVisited(inside, VisitedMember{});
            report.memberNotUnpacked(member.name, spilled.errorString());
            continue;
        }
        sink.memberVisited(inside, spill.file().isEmpty()
                                       ? VisitedMember::InMemory(ByteView(bytes, spill.length()))
                                       : VisitedMember::InFile(spill.file(), ByteRange{0, spill.length()}, false));
        if (!movie || spill.length() < kRarMovieLeadBytes)
            continue;
        MemberMovies movies(sink, member.name, taken);
        AcceptMovieCandidate(bytes + kRarMovieLeadBytes, bytes + spill.length(), archiveLength, -1, movies, report);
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
