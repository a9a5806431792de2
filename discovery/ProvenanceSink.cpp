#include "discovery/ProvenanceSink.h"

#include <QHashFunctions>

#include <algorithm>

namespace torvane {

namespace {

// The movie's bytes as they lie, told apart by their length and two
// seeded hashes: cheap enough for every movie of a large source, and two
// different movies of one length sharing both is not to be expected.
QByteArray Digest(const embed_headinf &record)
{
    if (!record.signature || record.extent <= 0)
        return {};
    const QByteArrayView bytes(reinterpret_cast<const char *>(record.signature),
                               static_cast<qsizetype>(record.extent));
    const quint64 words[3] = {quint64(record.extent), quint64(qHash(bytes, 0x9e3779b9U)),
                              quint64(qHash(bytes, 0x85ebca6bU))};
    return QByteArray(reinterpret_cast<const char *>(words), sizeof words);
}

bool Extends(const QStringList &chain, const QStringList &outer)
{
    return outer.size() < chain.size() && std::equal(outer.begin(), outer.end(), chain.begin());
}

} // namespace

bool FoundMovies::foundAround(const QByteArray &digest, const QStringList &members) const
{
    const auto chains = m_chains.constFind(digest);
    return chains != m_chains.cend()
           && std::any_of(chains->begin(), chains->end(),
                          [&](const QStringList &outer) { return Extends(members, outer); });
}

void FoundMovies::add(const QByteArray &digest, const QStringList &members)
{
    ++m_taken;
    if (!digest.isEmpty())
        m_chains[digest].push_back(members);
}

ProvenanceSink::ProvenanceSink(MovieSink &sink, FoundMovies &found, QStringList members,
                               QList<ProjectorMovie> projectors, bool macMovie)
    : m_sink(sink)
    , m_found(found)
    , m_members(std::move(members))
    , m_projectors(std::move(projectors))
    , m_macMovie(macMovie)
    , m_firstOrdinal(found.taken())
{
}

ProjectorKind ProvenanceSink::projectorOf(const embed_headinf &record) const
{
    // Layouts place movies in the run's own bytes, never in a decoded body.
    if (!record.inside.isEmpty())
        return ProjectorKind::None;
    if (m_macMovie && record.source_offset == 0)
        return ProjectorKind::Mac;
    const auto placed = std::find_if(m_projectors.begin(), m_projectors.end(), [&](const ProjectorMovie &movie) {
        return movie.offset == record.source_offset;
    });
    return placed == m_projectors.end() ? ProjectorKind::None : placed->kind;
}

bool ProvenanceSink::accept(embed_headinf &record)
{
    const QByteArray digest = Digest(record);
    if (!m_members.isEmpty() && m_found.foundAround(digest, m_members))
        return false;
    record.members = m_members;
    record.projector = projectorOf(record);
    // The scan numbers outer movies from the start of this run; the
    // caller's list numbers them from the start of the source.
    const QList<qsizetype> ordinals = record.inside;
    for (qsizetype &outer : record.inside)
        outer += m_firstOrdinal;
    const bool taken = m_sink.accept(record);
    record.inside = ordinals;
    if (taken)
        m_found.add(digest, m_members);
    return taken;
}

} // namespace torvane
