#include "containers/SevenZipContainer.h"

#include "containers/BoundedProcess.h"
#include "containers/CollectedMember.h"
#include "containers/MemberFileStream.h"
#include "containers/ContainersLog.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>

#include <algorithm>

namespace torvane {

namespace {

QString OverTheLimit(int64_t cap)
{
    return QStringLiteral("the member is over the limit of %1 bytes").arg(cap);
}

} // namespace

QString FindSevenZip()
{
    return QStandardPaths::findExecutable(QStringLiteral("7zz"));
}

SevenZipContainer::SevenZipContainer(ContainerFormat format, ContainerBytes bytes, int64_t maxFolderBytes,
                                     int64_t maxStreamBytes)
    : m_format(format)
    , m_bytes(std::move(bytes))
    , m_maxFolderBytes(maxFolderBytes)
    , m_maxStreamBytes(maxStreamBytes)
{
}

QStringList SevenZipContainer::baseArguments(const QString &command) const
{
    // -t: only the reader of the format we found; -spd: names are names,
    // never wildcards; "--": nothing after it is a switch or a list file.
    return {command, QStringLiteral("-t") + SevenZipTypeName(m_format), QStringLiteral("-sccUTF-8"),
            QStringLiteral("-bd"), QStringLiteral("-spd"), QStringLiteral("-y"), QStringLiteral("-p"),
            QStringLiteral("--"), m_file};
}

bool SevenZipContainer::open()
{
    m_members.clear();
    m_program = FindSevenZip();
    if (m_program.isEmpty()) {
        setError(QStringLiteral("7-Zip (7zz) is not installed"));
        return false;
    }
    if (SevenZipTypeName(m_format).isEmpty()) {
        setError(QStringLiteral("7-Zip does not read %1").arg(ContainerFormatName(m_format)));
        return false;
    }
    const PreparedPath file = m_bytes.asFile();
    if (!file) {
        setError(QStringLiteral("cannot write the container for 7-Zip: ") + file.result.describe());
        return false;
    }
    m_file = file.path;
    QStringList arguments = baseArguments(QStringLiteral("l"));
    arguments.insert(1, QStringLiteral("-slt"));
    arguments.insert(2, QStringLiteral("-ba"));
    const ProcessResult run = RunBoundedProcess(
        m_program, arguments, ProcessLimits{kSevenZipListingBytes, kSevenZipAddressSpace, kSevenZipTimeoutMs});
    // Exit code 1 is a warning (data after the end, for one); the listing stands.
    if (!run.exitedNormally || run.exitCode > 1) {
        setError(run.timedOut            ? QStringLiteral("7-Zip ran out of time listing the container")
                 : run.outputTooLarge    ? QStringLiteral("7-Zip's listing is too long")
                                         : QStringLiteral("7-Zip cannot open it as %1").arg(ContainerFormatName(m_format)));
        return false;
    }
    bool cut = false;
    for (ContainerMember &member : ParseSevenZipListing(run.output, kMaxContainerMembers + 1, &cut, &m_solid)) {
        ++m_nameCounts[member.name];
        if (!addMember(std::move(member)))
            break;
    }
    if (m_members.isEmpty()) {
        setError(QStringLiteral("7-Zip lists no members"));
        return false;
    }
    return true;
}

bool SevenZipContainer::streamAlone(const ContainerMember &member, int64_t cap, MemberByteSink &sink)
{
    QStringList arguments = baseArguments(QStringLiteral("x"));
    arguments.insert(1, QStringLiteral("-so"));
    arguments.push_back(member.name);
    ProcessLimits limits{cap, kSevenZipAddressSpace, kSevenZipTimeoutMs};
    limits.outputSink = &sink;
    const ProcessResult run = RunBoundedProcess(m_program, arguments, limits);
    if (run.outputDeclined)
        return true;
    if (run.outputTooLarge) {
        setError(member.size >= 0 ? QStringLiteral("more data than the member's declared size")
                                  : OverTheLimit(cap));
        return false;
    }
    if (!run.exitedNormally || run.exitCode != 0) {
        setError(run.timedOut ? QStringLiteral("7-Zip ran out of time") : QStringLiteral("7-Zip cannot unpack the member"));
        return false;
    }
    if (member.size >= 0 && run.outputWritten != member.size) {
        setError(QStringLiteral("7-Zip gave %1 bytes for a member of %2").arg(run.outputWritten).arg(member.size));
        return false;
    }
    return true;
}

SevenZipContainer::BatchRun SevenZipContainer::unpackBatchFrom(const ContainerMember &first)
{
    // Members of known size and a name no other member shares, in archive
    // order, which is the order 7-Zip writes them in.
    QList<const ContainerMember *> batch;
    int64_t total = 0;
    int64_t nameBytes = 0;
    for (qsizetype i = first.index; i < m_members.size() && batch.size() < kSevenZipBatchMembers; ++i) {
        const ContainerMember &member = m_members[i];
        if (!member.hasBytes())
            continue;
        if (member.size < 0 || m_nameCounts.value(member.name) != 1 || total + member.size > kSevenZipBatchBytes)
            break;
        nameBytes += member.name.size();
        if (nameBytes > 128 * 1024)
            break;
        total += member.size;
        batch.push_back(&member);
    }
    if (batch.size() < 2)
        return BatchRun::NotWorthIt;
    // The batch goes to a file, which the next batch replaces.
    const PreparedPath folder = m_bytes.privateFolder();
    if (!folder)
        return BatchRun::NotWorthIt;
    m_batchFile = *folder + QStringLiteral("/batch");
    QFile::remove(m_batchFile);
    QFile output(m_batchFile);
    if (!output.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return BatchRun::NotWorthIt;
    QStringList arguments = baseArguments(QStringLiteral("x"));
    arguments.insert(1, QStringLiteral("-so"));
    for (const ContainerMember *member : batch)
        arguments.push_back(member->name);
    ProcessLimits limits{total, kSevenZipAddressSpace, kSevenZipTimeoutMs};
    limits.outputFd = output.handle();
    const ProcessResult run = RunBoundedProcess(m_program, arguments, limits);
    output.close();
    if (!run.exitedNormally || run.exitCode != 0 || run.outputWritten != total)
        return BatchRun::Failed;
    int64_t at = 0;
    for (const ContainerMember *member : batch) {
        m_batchParts.insert(member->index, {at, member->size});
        at += member->size;
    }
    return BatchRun::Unpacked;
}

void SevenZipContainer::runOnce(int64_t maxSize)
{
    if (m_triedUnpackOnce)
        return;
    m_triedUnpackOnce = true;
    // The run into the folder is the one any failure falls back on: what
    // it could not unpack is not asked again.
    if (!(wantsStream() && unpackStream(maxSize)) && wantsUnpackOnce()) {
        m_triedFallback = true;
        m_fallbackRan = unpackOnce(maxSize);
        m_runFailed = !m_failedNames.isEmpty();
    }
}

std::optional<MemberFile> SevenZipContainer::unpackedFile(const ContainerMember &member, int64_t maxSize)
{
    const auto cap = outputCap(member, maxSize);
    if (!cap || m_program.isEmpty())
        return std::nullopt;
    runOnce(maxSize);
    // Taken once, as by unpack(); the files stay until the container goes.
    if (const auto part = m_streamParts.constFind(member.index); part != m_streamParts.constEnd()) {
        if (part->second > *cap)
            return std::nullopt;
        const auto [at, size] = m_streamParts.take(member.index);
        return MemberFile{m_streamFile, at, size};
    }
    if (const auto file = m_unpacked.constFind(member.index); file != m_unpacked.constEnd()) {
        const int64_t size = QFileInfo(*file).size();
        if ((member.size >= 0 && size != member.size) || size > *cap)
            return std::nullopt;
        return MemberFile{m_unpacked.take(member.index), 0, size};
    }
    return std::nullopt;
}

std::optional<QByteArray> SevenZipContainer::unpackWhole(const ContainerMember &member, int64_t maxSize)
{
    return CollectMember(*this, member, maxSize);
}

bool SevenZipContainer::streamFile(const MemberFile &file, MemberByteSink &sink)
{
    QString error;
    if (StreamMemberFile(file, sink, error))
        return true;
    setError(QStringLiteral("7-Zip's output cannot be read back: %1").arg(error));
    return false;
}

bool SevenZipContainer::stream(const ContainerMember &member, int64_t maxSize, MemberByteSink &sink)
{
    const auto cap = outputCap(member, maxSize);
    if (!cap || m_program.isEmpty())
        return false;
    runOnce(maxSize);
    if (m_streamParts.contains(member.index)) {
        // Taken once, like the folder's files; a second request unpacks
        // the member on its own.
        const auto [at, size] = m_streamParts.take(member.index);
        if (size > *cap) {
            setError(OverTheLimit(*cap));
            return false;
        }
        return streamFile(MemberFile{m_streamFile, at, size}, sink);
    }
    if (m_streamRefused.contains(member.index)) {
        setError(m_streamRefused.take(member.index));
        return false;
    }
    if (m_unpacked.contains(member.index)) {
        if (const std::optional<bool> taken = streamUnpacked(member, *cap, sink))
            return *taken;
    }
    if (!m_batchParts.contains(member.index) && !m_runFailed) {
        m_batchParts.clear();
        if (member.size >= 0 && m_nameCounts.value(member.name) == 1)
            m_runFailed = unpackBatchFrom(member) == BatchRun::Failed;
    }
    if (m_batchParts.contains(member.index)) {
        const auto [at, size] = m_batchParts.take(member.index);
        return streamFile(MemberFile{m_batchFile, at, size}, sink);
    }
    if (m_nameCounts.value(member.name) > 1) {
        setError(QStringLiteral("another member has the same name"));
        return false;
    }
    if (m_runFailed)
        return streamAfterFailure(member, maxSize, *cap, sink);
    const bool alone = streamAlone(member, *cap, sink);
    m_runFailed = !alone;
    return alone;
}

bool SevenZipContainer::streamAfterFailure(const ContainerMember &member, int64_t maxSize, int64_t cap,
                                           MemberByteSink &sink)
{
    if (!m_triedFallback) {
        m_triedFallback = true;
        m_fallbackRan = namesFitAFolder() && unpackOnce(maxSize);
    }
    if (m_unpacked.contains(member.index)) {
        if (const std::optional<bool> taken = streamUnpacked(member, cap, sink))
            return *taken;
    }
    if (const auto failed = m_failedNames.constFind(member.name); failed != m_failedNames.constEnd()) {
        setError(QStringLiteral("7-Zip: %1").arg(*failed));
        return false;
    }
    // Without a folder run, a few members more go on their own; then the
    // container is given up rather than parsed once per member.
    if (!m_fallbackRan && m_runsAfterFailure < kSevenZipRunsAfterFailure) {
        ++m_runsAfterFailure;
        return streamAlone(member, cap, sink);
    }
    setError(QStringLiteral("7-Zip cannot unpack the member"));
    return false;
}

bool SevenZipContainer::wantsStream() const
{
    // 7-Zip writes the files' bytes one after another in listing order and
    // nothing for directories or empty files, whatever their names; a link
    // or an encrypted member would write other bytes or none. A file of
    // unknown size can only be the last, which takes the rest; no total
    // then checks the cut, so no directory may sit among the files either.
    if (membersCut())
        return false;
    int files = 0;
    bool unknownSize = false;
    bool directories = false;
    for (const ContainerMember &member : m_members) {
        if (member.isLink || member.isEncrypted || (unknownSize && !member.isDirectory))
            return false;
        if (member.isDirectory) {
            directories = true;
            continue;
        }
        ++files;
        unknownSize = member.size < 0;
    }
    return files > 1 && (m_solid || unknownSize) && !(unknownSize && directories);
}

bool SevenZipContainer::unpackStream(int64_t maxFileSize)
{
    QList<const ContainerMember *> files;
    int64_t listed = 0;
    for (const ContainerMember &member : m_members) {
        if (member.hasBytes()) {
            files.push_back(&member);
            listed += std::max<int64_t>(member.size, 0);
        }
    }
    const ContainerMember &last = *files.back();
    const bool lastUnknown = last.size < 0;
    // The last file of unknown size may take what the stream has left, up
    // to its own limit: past it, the run is killed.
    const int64_t lastCap = lastUnknown ? std::min(maxFileSize, m_maxStreamBytes - listed) : 0;
    if (listed > m_maxStreamBytes || (lastUnknown && lastCap <= 0))
        return false;
    // The output goes to a file, not to memory: a member of any size is
    // then read from there in stretches.
    const PreparedPath folder = m_bytes.privateFolder();
    QFile output(folder ? *folder + QStringLiteral("/output") : QString());
    if (!folder || !output.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        qCDebug(lcContainers).noquote() << "no file for 7-Zip's run to standard output, other ways are tried:"
                                        << (folder ? output.errorString() : folder.result.describe());
        return false;
    }
    QStringList arguments = baseArguments(QStringLiteral("x"));
    arguments.insert(1, QStringLiteral("-so"));
    ProcessLimits limits{listed + lastCap, kSevenZipAddressSpace, kSevenZipTimeoutMs};
    limits.outputFd = output.handle();
    const ProcessResult run = RunBoundedProcess(m_program, arguments, limits);
    output.close();
    const int64_t written = run.outputWritten;
    const bool lastOverCap = lastUnknown && run.outputTooLarge;
    const bool whole = run.exitedNormally && run.exitCode == 0
                       && (lastUnknown ? written >= listed : written == listed);
    if (!whole && !lastOverCap) {
        output.remove();
        qCDebug(lcContainers).noquote() << "7-Zip's run to standard output failed, other ways are tried:"
                                        << (run.timedOut ? "out of time"
                                            : run.exitedNormally ? "exit code or size"
                                                                 : "stopped")
                                        << QString::fromLocal8Bit(run.errorOutput).trimmed();
        return false;
    }
    int64_t at = 0;
    for (const ContainerMember *member : files) {
        if (member == &last && lastOverCap) {
            // Over the member's own limit it is refused; over what the
            // stream may hold it is unpacked on its own.
            if (lastCap == maxFileSize)
                m_streamRefused.insert(member->index, OverTheLimit(maxFileSize));
            break;
        }
        const int64_t size = member == &last && lastUnknown ? written - at : member->size;
        // A member over the limit is refused before it is asked for.
        if (size <= maxFileSize)
            m_streamParts.insert(member->index, {at, size});
        at += size;
    }
    m_streamFile = output.fileName();
    return true;
}

bool SevenZipContainer::wantsUnpackOnce() const
{
    if (!namesFitAFolder())
        return false;
    int files = 0;
    bool sizeUnknown = false;
    for (const ContainerMember &member : m_members) {
        if (member.isDirectory)
            continue;
        ++files;
        sizeUnknown = sizeUnknown || member.size < 0;
    }
    return files > 1 && (m_solid || sizeUnknown);
}

bool SevenZipContainer::namesFitAFolder() const
{
    // Every member must land where its name says, once: links, encrypted
    // members, shared or rewritten names, and members past the listing's
    // end would put other bytes in the folder.
    if (membersCut())
        return false;
    return std::all_of(m_members.begin(), m_members.end(), [this](const ContainerMember &member) {
        return !member.isLink && !member.isEncrypted && IsPlainMemberPath(member.name)
               && m_nameCounts.value(member.name) == 1;
    });
}

bool SevenZipContainer::unpackOnce(int64_t maxFileSize)
{
    const PreparedPath folder = m_bytes.privateFolder();
    if (!folder) {
        qCDebug(lcContainers).noquote() << "no folder for 7-Zip's run, members go one by one:"
                                        << folder.result.describe();
        return false;
    }
    const QString out = *folder + QStringLiteral("/members");
    if (!QDir().mkdir(out)) {
        qCDebug(lcContainers).noquote() << "cannot make" << out << "for 7-Zip's run, members go one by one";
        return false;
    }
    QStringList arguments = baseArguments(QStringLiteral("x"));
    arguments.insert(1, QStringLiteral("-o") + out);
    arguments.insert(2, QStringLiteral("-bso0"));
    arguments.insert(3, QStringLiteral("-bsp0"));
    // Its standard output is silenced; what it still says is a warning.
    ProcessLimits limits{int64_t{1} << 20, kSevenZipAddressSpace, kSevenZipTimeoutMs};
    limits.maxFileSize = maxFileSize;
    limits.watchedFolder = out;
    limits.maxFolderBytes = m_maxFolderBytes;
    const ProcessResult run = RunBoundedProcess(m_program, arguments, limits);
    if (run.exitedNormally && run.exitCode == 0 && trustUnpacked(out))
        return true;
    // A run that failed on some members (exit code 2) still wrote the
    // others whole; the members it names are not taken.
    if (run.exitedNormally && run.exitCode == 2) {
        m_failedNames = SevenZipFailedMembers(run.errorOutput);
        if (trustUnpacked(out)) {
            for (auto file = m_unpacked.begin(); file != m_unpacked.end();) {
                if (m_failedNames.contains(m_members.at(file.key()).name)) {
                    QFile::remove(file.value());
                    file = m_unpacked.erase(file);
                } else {
                    ++file;
                }
            }
            return true;
        }
    }
    qCDebug(lcContainers).noquote() << "7-Zip's run into a folder failed, members go one by one:"
                                    << (run.timedOut ? "out of time"
                                        : run.folderTooLarge ? "over the total limit"
                                        : run.exitedNormally ? "exit code or unexpected files"
                                                             : "stopped (a file over the limit?)")
                                    << QString::fromLocal8Bit(run.errorOutput).trimmed();
    m_unpacked.clear();
    QDir(out).removeRecursively();
    return false;
}

bool SevenZipContainer::trustUnpacked(const QString &folder)
{
    // Anything but the members' own files and folders (a link, a file no
    // member names) means 7-Zip put something where we did not expect:
    // then no file there is taken for a member.
    QHash<QString, int> expected;
    for (const ContainerMember &member : m_members) {
        if (member.hasBytes())
            expected.insert(folder + u'/' + member.name, member.index);
    }
    QDirIterator walk(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        const QFileInfo info = walk.fileInfo();
        if (info.isSymLink())
            return false;
        if (info.isDir())
            continue;
        const auto index = expected.constFind(path);
        if (!info.isFile() || index == expected.constEnd())
            return false;
        m_unpacked.insert(*index, path);
    }
    return true;
}

std::optional<bool> SevenZipContainer::streamUnpacked(const ContainerMember &member, int64_t cap,
                                                      MemberByteSink &sink)
{
    // Taken once: the file goes as soon as it is read, and a second
    // request unpacks the member on its own.
    const QString path = m_unpacked.take(member.index);
    const auto remove = qScopeGuard([&] { QFile::remove(path); });
    // Each miss is logged: the member is then unpacked on its own.
    const QFileInfo info(path);
    if (!info.isFile()) {
        qCDebug(lcContainers).noquote() << "7-Zip's file of" << member.name << "cannot be read";
        return std::nullopt;
    }
    const int64_t size = info.size();
    if (member.size >= 0 && size != member.size) {
        qCDebug(lcContainers).noquote() << "7-Zip's file of" << member.name << "holds" << size << "bytes, not"
                                        << member.size;
        return std::nullopt;
    }
    if (size > cap) {
        setError(OverTheLimit(cap));
        return false;
    }
    QString error;
    if (StreamMemberFile(MemberFile{path, 0, size}, sink, error))
        return true;
    qCDebug(lcContainers).noquote() << "7-Zip's file of" << member.name << "cannot be read whole:" << error;
    // Unpacked on its own from the first byte, if the sink can start again.
    if (!sink.restart()) {
        setError(QStringLiteral("7-Zip's output cannot be read back: %1").arg(error));
        return false;
    }
    return std::nullopt;
}

} // namespace torvane
