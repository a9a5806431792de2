#pragma once
// The sink in front of a front end's own that reads, while a movie's bytes
// are in memory, what the listing tells beyond its header: its digests and
// the files its code refers to; and notes the container members the walk
// hands over, where those files are looked for.

#include "discovery/MemberCatalogue.h"
#include "discovery/MovieSink.h"

namespace torvane {

// What the sink reads: each costs a pass over every movie's bytes.
struct MovieFactsWanted {
    bool digests = false;
    // The files a movie's code names, and the members they are looked for
    // among.
    bool references = true;
};

class MovieFactsSink final : public MovieSink {
public:
    MovieFactsSink(MovieSink &sink, MemberCatalogue &members, MovieFactsWanted wanted = {})
        : m_sink(sink), m_members(members), m_wanted(wanted)
    {
    }

    bool accept(embed_headinf &record) override;
    qsizetype held() const override { return m_sink.held(); }
    void withdrawTo(qsizetype count) override { m_sink.withdrawTo(count); }
    void foundDeeper(qsizetype index, const embed_headinf &deeper) override { m_sink.foundDeeper(index, deeper); }
    void memberVisited(const QStringList &inside, const VisitedMember &bytes) override;
    bool wantsMemberBytes(const QStringList &inside) const override;

private:
    MovieSink &m_sink;
    MemberCatalogue &m_members;
    MovieFactsWanted m_wanted;
};

} // namespace torvane
