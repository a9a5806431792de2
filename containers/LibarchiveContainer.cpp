#include "containers/LibarchiveContainer.h"

#include "common/PathBytes.h"
#include "containers/Rar5Encryption.h"
#include "containers/SevenZipHeaderProbe.h"
#include "containers/XarTocProbe.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace torvane {

namespace {

void SupportFormat(archive *reader, int formatNumber)
{
    switch (static_cast<ContainerFormat>(formatNumber)) {
    case ContainerFormat::Zip: archive_read_support_format_zip(reader); break;
    case ContainerFormat::SevenZip: archive_read_support_format_7zip(reader); break;
    case ContainerFormat::Rar5: archive_read_support_format_rar5(reader); break;
    case ContainerFormat::Cab: archive_read_support_format_cab(reader); break;
    case ContainerFormat::Iso9660: archive_read_support_format_iso9660(reader); break;
    case ContainerFormat::Xar: archive_read_support_format_xar(reader); break;
    case ContainerFormat::Lzh: archive_read_support_format_lha(reader); break;
    case ContainerFormat::Tar: archive_read_support_format_tar(reader); break;
    case ContainerFormat::Gzip:
    case ContainerFormat::Bzip2:
    case ContainerFormat::Xz:
        // A compressed TAR, or one compressed file (libarchive's "raw"
        // format names it "data").
        archive_read_support_filter_gzip(reader);
        archive_read_support_filter_bzip2(reader);
        archive_read_support_filter_xz(reader);
        archive_read_support_format_tar(reader);
        archive_read_support_format_raw(reader);
        break;
    default:
        break;
    }
}

QString TooLargeText(const ContainerMember &member, int64_t cap)
{
    return member.size >= 0 ? QStringLiteral("more data than the member's declared size")
                            : QStringLiteral("the member is over the limit of %1 bytes").arg(cap);
}

} // namespace

bool LibarchiveReads(ContainerFormat format)
{
    switch (format) {
    case ContainerFormat::Zip:
    case ContainerFormat::SevenZip:
    case ContainerFormat::Rar5:
    case ContainerFormat::Cab:
    case ContainerFormat::Iso9660:
    case ContainerFormat::Xar:
    case ContainerFormat::Lzh:
    case ContainerFormat::Tar:
    case ContainerFormat::Gzip:
    case ContainerFormat::Bzip2:
    case ContainerFormat::Xz:
        return true;
    default:
        return false;
    }
}

LibarchiveContainer::LibarchiveContainer(ContainerFormat format, ContainerBytes bytes)
    : m_format(format)
    , m_bytes(std::move(bytes))
{
}

LibarchiveContainer::~LibarchiveContainer()
{
    if (m_ahead.valid())
        m_ahead.wait();
}

bool LibarchiveContainer::open()
{
    m_members.clear();
    if (const IoResult opened = m_bytes.openPart(m_part); !opened) {
        setError(QString::fromLocal8Bit(std::strerror(opened.error)));
        return false;
    }
    if (!headerFits())
        return false;
    m_stream = std::make_unique<LibarchiveStream>(m_part, m_bytes.length(), &SupportFormat,
                                                  static_cast<int>(m_format));
    while (const auto entry = m_stream->nextEntry()) {
        ContainerMember member;
        member.index = m_stream->entriesRead() - 1;
        const char *utf8 = archive_entry_pathname_utf8(*entry);
        const char *raw = archive_entry_pathname(*entry);
        // Bytes that are not UTF-8 are kept as they are, not made U+FFFD:
        // two such names must stay two names.
        member.name = PathFromBytes(QByteArray(utf8 ? utf8 : raw ? raw : ""));
        const auto type = archive_entry_filetype(*entry);
        member.isDirectory = type == AE_IFDIR;
        member.isLink = type != AE_IFREG && type != AE_IFDIR;
        member.isEncrypted = archive_entry_is_data_encrypted(*entry) > 0;
        member.size = archive_entry_size_is_set(*entry) ? archive_entry_size(*entry) : -1;
        if (archive_entry_sparse_count(*entry) > 0)
            m_sparse.insert(member.index);
        if (!addMember(std::move(member)))
            break;
    }
    // libarchive hands out an encrypted RAR 5 member's bytes as its data.
    if (m_format == ContainerFormat::Rar5) {
        const QSet<int> encrypted =
            Rar5EncryptedMembers(m_part, std::min(m_bytes.length(), m_part.length()), kMaxContainerMembers);
        for (ContainerMember &member : m_members)
            member.isEncrypted = member.isEncrypted || encrypted.contains(member.index);
    }
    // A damaged entry ends the listing with the members before it.
    if (m_stream->failed())
        setError(m_stream->lastError());
    // Unpacking starts from the first member again.
    m_stream->close();
    if (m_members.isEmpty()) {
        if (lastError().isEmpty())
            setError(QStringLiteral("no members"));
        return false;
    }
    return true;
}

bool LibarchiveContainer::headerFits()
{
    if (m_format != ContainerFormat::SevenZip && m_format != ContainerFormat::Xar)
        return true;
    const int64_t length = std::min(m_bytes.length(), m_part.length());
    const HeaderCost cost = m_format == ContainerFormat::SevenZip ? ProbeSevenZipHeader(m_part, length)
                                                                  : ProbeXarToc(m_part, length);
    switch (cost.verdict) {
    case HeaderVerdict::Fits:
        return true;
    case HeaderVerdict::TooCostly:
        m_refusedEntries = std::max<int64_t>(cost.entries, 1);
        setError(QStringLiteral("its header declares at least %1 entries, more than can be listed")
                     .arg(cost.entries));
        return false;
    case HeaderVerdict::Encrypted:
        m_encryptedHeader = true;
        setError(QStringLiteral("its names are encrypted: not read"));
        return false;
    case HeaderVerdict::Unknown:
        break;
    }
    setError(QStringLiteral("its header cannot be judged before it is parsed"));
    return false;
}

LibarchiveContainer::Unpacked LibarchiveContainer::unpackFromStream(const ContainerMember &member, int64_t cap)
{
    Unpacked unpacked;
    if (m_stream->skipTo(member.index))
        unpacked.content = m_stream->readData(
            cap, member.size, TooLargeText(member, cap));
    if (unpacked.content)
        unpacked.at = m_stream->lastDataAt();
    else
        unpacked.error = m_stream->lastError();
    return unpacked;
}

std::optional<LibarchiveContainer::Unpacked> LibarchiveContainer::takeAhead(const ContainerMember &member,
                                                                            int64_t cap)
{
    if (!m_ahead.valid())
        return std::nullopt;
    Unpacked ahead = m_ahead.get();
    // Unpacked for a larger cap than the caller's, it would have been
    // refused: unpacked again, it is, with the back end's own words.
    if (m_aheadIndex != member.index || !ahead.content || ahead.content->size() > cap)
        return std::nullopt;
    return ahead;
}

void LibarchiveContainer::unpackNextAhead(const ContainerMember &member, int64_t maxSize)
{
    // Only members worth a thread: a small one is read sooner than a
    // thread starts.
    constexpr int64_t kWorthAhead = 256 * 1024;
    // Members are listed in archive order, each at its own index.
    for (qsizetype next = member.index + 1; next < m_members.size(); ++next) {
        const ContainerMember &candidate = m_members.at(next);
        if (!candidate.hasBytes())
            continue;
        if (candidate.size < kWorthAhead || candidate.size > maxSize)
            return;
        try {
            m_ahead = std::async(std::launch::async,
                                 [this, candidate] { return unpackFromStream(candidate, candidate.size); });
            m_aheadIndex = candidate.index;
        } catch (const std::system_error &) {
            // No thread to be had: the member is unpacked when asked for.
        }
        return;
    }
}

std::optional<int64_t> LibarchiveContainer::storedAt(const ContainerMember &member)
{
    // Only these formats store a member's bytes in one run when they are
    // not encoded (an ISO 9660 file past 4 GiB takes several extents); a
    // decoded member's first block never lies in the part.
    const bool stores = m_format == ContainerFormat::Iso9660 || m_format == ContainerFormat::Tar
                        || m_format == ContainerFormat::Zip;
    if (!stores || !m_stream || !member.hasBytes() || member.size <= 0 || m_sparse.contains(member.index)
        || (m_format == ContainerFormat::Iso9660 && member.size >= (int64_t{1} << 32) - 2048))
        return std::nullopt;
    // The stream is the walk's alone from here: what was unpacked ahead
    // is dropped.
    if (m_ahead.valid())
        m_ahead.get();
    if (!m_stream->skipTo(member.index))
        return std::nullopt;
    const std::optional<int64_t> at = m_stream->firstBlockAt();
    if (!at || *at > m_bytes.length() - member.size)
        return std::nullopt;
    return at;
}

bool LibarchiveContainer::stream(const ContainerMember &member, int64_t maxSize, MemberByteSink &sink)
{
    m_lastUnpackedAt.reset();
    const auto cap = outputCap(member, maxSize);
    // The stream is the caller's alone: what was unpacked ahead is dropped.
    if (m_ahead.valid())
        m_ahead.get();
    if (!cap || !m_stream)
        return false;
    const bool read = m_stream->skipTo(member.index)
                      && m_stream->readData(*cap, member.size, TooLargeText(member, *cap), sink);
    if (!read) {
        setError(m_stream->lastError());
        return false;
    }
    m_lastUnpackedAt = m_stream->lastDataAt();
    return true;
}

std::optional<QByteArray> LibarchiveContainer::unpackWhole(const ContainerMember &member, int64_t maxSize)
{
    m_lastUnpackedAt.reset();
    const auto cap = outputCap(member, maxSize);
    std::optional<Unpacked> unpacked = takeAhead(member, cap.value_or(-1));
    if (!cap || !m_stream)
        return std::nullopt;
    if (!unpacked)
        unpacked = unpackFromStream(member, *cap);
    if (!unpacked->content) {
        setError(unpacked->error);
        return std::nullopt;
    }
    m_lastUnpackedAt = unpacked->at;
    if (unpacked->at)
        unpackNextAhead(member, maxSize);
    return std::move(unpacked->content);
}

} // namespace torvane
