/*
 * Adapts RarArchive to the container interface. open() gives the archive a file and an offset,
 * then turns each catalogue entry into a ContainerMember carrying the same index. unpackWhole()
 * and stream() use that index to get back to the RAR entry, so open() must have succeeded first.
 */
#include "containers/RarContainer.h"

namespace torvane {

RarContainer::RarContainer(ContainerBytes bytes) : m_bytes(std::move(bytes)) {}

bool RarContainer::open()
{
    m_members.clear();
    // The RAR reader and its helpers take a file and the archive's offset.
    auto tail = m_bytes.fileTail();
    if (!tail) {
        const PreparedPath copy = m_bytes.asFile();
        if (!copy) {
            setError(copy.result.describe());
            return false;
        }
        // The copy holds just the archive, so it starts at offset 0.
        tail = std::make_pair(copy.path, int64_t{0});
    }
    if (const IoResult opened = m_archive.open(tail->first, tail->second); !opened) {
        setError(opened.describe());
        return false;
    }
    for (const RarMember &rar : m_archive.members()) {
        ContainerMember member;
        member.index = rar.index;
        member.name = rar.name;
        member.size = rar.unpackedSize;
        member.isDirectory = rar.isDirectory;
        // Split members are marked as links too; RarArchive::stream() refuses both kinds.
        member.isLink = rar.isSymlink || rar.isSplit;
        member.isEncrypted = rar.isEncrypted;
        if (!addMember(std::move(member)))
            break;
    }
    if (m_members.isEmpty()) {
        setError(QStringLiteral("no members in the RAR catalogue"));
        return false;
    }
    return true;
}

// The pointer refers into the archive's own list and is valid only until m_archive is opened
// again.
const RarMember *RarContainer::rarMember(const ContainerMember &member)
{
    for (const RarMember &rar : m_archive.members()) {
        if (rar.index == member.index)
            return &rar;
    }
    setError(QStringLiteral("no such member"));
    return nullptr;
}

std::optional<QByteArray> RarContainer::unpackWhole(const ContainerMember &member, int64_t maxSize)
{
    const auto cap = outputCap(member, maxSize);
    // Without a cap the lookup is skipped, so its error is not set as well.
    const RarMember *rar = cap ? rarMember(member) : nullptr;
    if (!rar)
        return std::nullopt;
    auto content = m_archive.unpack(*rar, *cap);
    if (!content)
        setError(QStringLiteral("no RAR back end unpacks the member"));
    return content;
}

bool RarContainer::stream(const ContainerMember &member, int64_t maxSize, MemberByteSink &sink)
{
    const auto cap = outputCap(member, maxSize);
    const RarMember *rar = cap ? rarMember(member) : nullptr;
    if (!rar)
        return false;
    // Pieces reach the sink before size and CRC32 are checked, so after false it may hold
    // incomplete or wrong bytes.
    if (!m_archive.stream(*rar, *cap, sink)) {
        setError(QStringLiteral("no RAR back end unpacks the member"));
        return false;
    }
    return true;
}

} // namespace torvane
