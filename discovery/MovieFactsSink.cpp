/*
 * Completes each movie's record and then passes it on to the wrapped sink, which so receives the
 * facts already filled in. Member visits feed the catalogue when references are wanted and are
 * forwarded in either case.
 */
#include "discovery/MovieFactsSink.h"

#include "movies/FileReference.h"
#include "movies/MovieCodeStrings.h"

namespace torvane {

bool MovieFactsSink::accept(embed_headinf &record)
{
    // A record without a body is read as zero bytes, whatever length it states.
    const ByteView body(record.body, record.body ? record.body_length : 0);
    if (m_wanted.digests && record.signature)
        record.identity = IdentifyMovie(ByteView(record.signature, record.extent), body);
    if (m_wanted.references)
        record.references = ReferencesAmong(ReadMovieCodeStrings(body, record.info.version).strings);
    return m_sink.accept(record);
}

void MovieFactsSink::memberVisited(const QStringList &inside, const VisitedMember &bytes)
{
    if (m_wanted.references)
        m_members.add(inside, bytes);
    m_sink.memberVisited(inside, bytes);
}

bool MovieFactsSink::wantsMemberBytes(const QStringList &inside) const
{
    // Either side's wish is enough, since both are handed the same bytes.
    return (m_wanted.references && m_members.wantsBytesOf(inside)) || m_sink.wantsMemberBytes(inside);
}

} // namespace torvane
