#include "discovery/RarSource.h"

#include "common/RegularFile.h"
#include "common/StopRequest.h"
#include "containers/RarArchive.h"
#include "discovery/DiscoveryLog.h"
#include "discovery/MovieCandidate.h"
#include "discovery/SourceReport.h"

#include <QFile>

#include <cerrno>
#include <cstring>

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
            sink.memberVisited(inside, QByteArray());
            continue;
        }
        // Each member's bytes live only while it is handled.
        const std::optional<QByteArray> content = archive.unpack(member);
        NoteFileErrors(archive, report);
        sink.memberVisited(inside, content.value_or(QByteArray()));
        if (!content) {
            // Skipped without a word to the user, as a member that holds no
            // movie is; the log and the report keep why.
            qCDebug(lcDiscovery).noquote() << "cannot unpack" << member.name << "of" << path << ":"
                                           << archive.lastFailure();
            if (movie)
                report.memberNotUnpacked(member.name, archive.lastFailure());
            continue;
        }
        if (!movie || content->size() < kRarMovieLeadBytes)
            continue;
        const auto *bytes = reinterpret_cast<const uint8_t *>(content->constData());
        MemberMovies movies(sink, member.name, taken);
        AcceptMovieCandidate(bytes + kRarMovieLeadBytes, bytes + content->size(), archiveLength, -1, movies,
                             report);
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
