/*
 * Runs innoextract once over the whole installer and serves the files it leaves on disk as
 * members. open() must come first: it has the program write into an `out` folder within a private
 * one, then walks that folder and fills the member list and m_files in step, so that member.index
 * finds the path. unpackedFile() and stream() work from those paths and never run the program
 * again.
 */
#include "containers/InnoSetupContainer.h"

#include "containers/BoundedProcess.h"
#include "containers/CollectedMember.h"
#include "containers/MemberFileStream.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>

namespace torvane {

QString FindInnoExtract()
{
    return QStandardPaths::findExecutable(QStringLiteral("innoextract"));
}

InnoSetupContainer::InnoSetupContainer(ContainerBytes bytes) : m_bytes(std::move(bytes)) {}

bool InnoSetupContainer::open(int64_t maxMemberSize)
{
    m_members.clear();
    m_files.clear();
    const QString program = FindInnoExtract();
    if (program.isEmpty()) {
        setError(QStringLiteral("innoextract is not installed"));
        return false;
    }
    const PreparedPath file = m_bytes.asFile();
    // When the installer could not be had as a file, its failed result stands in for the folder,
    // so the one check below reports either failure.
    const PreparedPath folder = file ? m_bytes.privateFolder() : file;
    if (!folder) {
        setError(QStringLiteral("cannot prepare a folder for innoextract: ") + folder.result.describe());
        return false;
    }
    // mkdir() also fails when the folder is already there, so the walk below meets only what this
    // run wrote.
    if (!QDir(*folder).mkdir(QStringLiteral("out"))) {
        setError(QStringLiteral("cannot prepare a folder for innoextract"));
        return false;
    }
    const QString out = *folder + QStringLiteral("/out");
    const QStringList arguments{QStringLiteral("--extract"), QStringLiteral("--silent"),
                                QStringLiteral("--progress=0"), QStringLiteral("--color=0"),
                                QStringLiteral("--output-dir"), out, QStringLiteral("--"), *file};
    ProcessLimits limits{0, kInnoExtractAddressSpace, kInnoExtractTimeoutMs};
    // The same limit later decides which files of a stopped run are whole: at a limit of 1000, one
    // of 1000 bytes is dropped and one of 999 is kept.
    limits.maxFileSize = maxMemberSize;
    const ProcessResult run = RunBoundedProcess(program, arguments, limits);
    // Neither failure returns here: files already written can still make open() return true.
    if (!run.exitedNormally) {
        setError(run.timedOut ? QStringLiteral("innoextract ran out of time")
                              : QStringLiteral("innoextract stopped (a file over the limit of %1 bytes?)").arg(maxMemberSize));
    } else if (run.exitCode != 0) {
        setError(QStringLiteral("innoextract stopped with exit status %1").arg(run.exitCode));
    }
    // What it wrote before failing still counts. Links are skipped: only
    // files inside the folder are read.
    QDirIterator walk(out, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                      QDirIterator::Subdirectories);
    const QDir base(out);
    while (walk.hasNext()) {
        const QString path = walk.next();
        const QFileInfo info(path);
        if (!info.isFile() || info.isSymLink())
            continue;
        // A run stopped by the size cap leaves the file it was writing
        // cut at the cap: not a member's whole bytes.
        if (!run.exitedNormally && info.size() >= maxMemberSize)
            continue;
        ContainerMember member;
        member.index = static_cast<int>(m_files.size());
        member.name = base.relativeFilePath(path);
        member.size = info.size();
        if (!addMember(std::move(member)))
            break;
        // Pushed only once addMember() has accepted the member, so the index given above, the
        // list's size before the push, is this path's place.
        m_files.push_back(path);
    }
    if (m_members.isEmpty()) {
        // A nonzero exit that left no files replaces the status text set above; a run that timed
        // out or was stopped keeps its own.
        if (run.exitedNormally && run.exitCode != 0)
            setError(QStringLiteral("innoextract cannot read it as an Inno Setup installer"));
        else if (lastError().isEmpty())
            setError(QStringLiteral("innoextract gives no files"));
        return false;
    }
    return true;
}

std::optional<MemberFile> InnoSetupContainer::unpackedFile(const ContainerMember &member, int64_t maxSize)
{
    const auto cap = outputCap(member, maxSize);
    if (!cap || member.index < 0 || member.index >= m_files.size())
        return std::nullopt;
    // A file that changed since it was listed is read by stream(), which
    // says so.
    const QFileInfo info(m_files[member.index]);
    if (info.size() != member.size)
        return std::nullopt;
    return MemberFile{m_files[member.index], 0, member.size};
}

bool InnoSetupContainer::stream(const ContainerMember &member, int64_t maxSize, MemberByteSink &sink)
{
    // The cap only decides whether to go on; what is streamed is the size listed by open().
    const auto cap = outputCap(member, maxSize);
    if (!cap || member.index < 0 || member.index >= m_files.size())
        return false;
    QString error;
    if (!StreamMemberFile(MemberFile{m_files[member.index], 0, member.size}, sink, error)) {
        setError(error);
        return false;
    }
    return true;
}

std::optional<QByteArray> InnoSetupContainer::unpackWhole(const ContainerMember &member, int64_t maxSize)
{
    return CollectMember(*this, member, maxSize);
}

} // namespace torvane
