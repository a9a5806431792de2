#pragma once
// The sink in front of the caller's while one run of bytes is scanned (the
// source's own, or a container member's): it marks each movie with the
// members that lead to it and the projector layout that places it, numbers
// its outer movies among all the source's movies, and drops a movie whose
// very bytes an outer run already gave (a movie stored uncompressed in a
// container is found both in the container's bytes and in the member's).

#include "discovery/MovieSink.h"
#include "movies/ProjectorLayout.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringList>

namespace torvane {

// What the source's runs have handed on so far: how many movies the
// caller's sink took, and each movie's bytes by digest with the member
// chains they were found under.
class FoundMovies {
public:
    qsizetype taken() const { return m_taken; }
    // True when a movie with these bytes was found in the bytes around
    // `members`: under a chain that `members` extends.
    bool foundAround(const QByteArray &digest, const QStringList &members) const;
    void add(const QByteArray &digest, const QStringList &members);

private:
    QHash<QByteArray, QList<QStringList>> m_chains;
    qsizetype m_taken = 0;
};

class ProvenanceSink final : public MovieSink {
public:
    // `projectors` are the layouts found in the bytes of this run; `macMovie`
    // says the run's bytes are a Mac projector bundle's movie file.
    ProvenanceSink(MovieSink &sink, FoundMovies &found, QStringList members,
                   QList<ProjectorMovie> projectors, bool macMovie);
    bool accept(embed_headinf &record) override;

private:
    ProjectorKind projectorOf(const embed_headinf &record) const;

    MovieSink &m_sink;
    FoundMovies &m_found;
    QStringList m_members;
    QList<ProjectorMovie> m_projectors;
    bool m_macMovie = false;
    qsizetype m_firstOrdinal = 0;  // movies taken before this run began
};

} // namespace torvane
