#include "discovery/MovieFactsSink.h"

#include "movies/FileReference.h"
#include "movies/MovieCodeStrings.h"

namespace torvane {

bool MovieFactsSink::accept(embed_headinf &record)
{
    const ByteView body(record.body, record.body ? record.body_length : 0);
    if (m_identify && record.signature)
        record.identity = IdentifyMovie(ByteView(record.signature, record.extent), body);
    record.references = ReferencesAmong(ReadMovieCodeStrings(body, record.info.version).strings);
    return m_sink.accept(record);
}

void MovieFactsSink::memberVisited(const QStringList &inside, const QByteArray &bytes)
{
    m_members.add(inside, bytes);
    m_sink.memberVisited(inside, bytes);
}

} // namespace torvane
