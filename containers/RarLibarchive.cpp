/*
 * Binds the generic libarchive stream to the RAR format and caps each member at its declared size.
 * Both calls first move to the entry with skipTo(), then read its data.
 */
#include "containers/RarLibarchive.h"

#include <archive.h>

namespace torvane {

namespace {

// Only the RAR reader: no other format parser sees the bytes.
void SupportRar(archive *reader, int)
{
    archive_read_support_format_rar(reader);
}

} // namespace

LibarchiveRarReader::LibarchiveRarReader(const ArchivePart &part)
    : m_stream(part, part.length(), &SupportRar, 0)
{
}

LibarchiveRarReader::~LibarchiveRarReader() = default;

std::optional<QByteArray> LibarchiveRarReader::unpack(int index, int64_t expectedSize)
{
    // A negative size is refused before skipTo(), so the stream keeps its position.
    if (expectedSize < 0 || !m_stream.skipTo(index))
        return std::nullopt;
    return m_stream.readData(expectedSize, expectedSize, QStringLiteral("more data than the header declares"));
}

bool LibarchiveRarReader::stream(int index, int64_t expectedSize, MemberByteSink &sink)
{
    return expectedSize >= 0 && m_stream.skipTo(index)
           && m_stream.readData(expectedSize, expectedSize, QStringLiteral("more data than the header declares"), sink);
}

} // namespace torvane
