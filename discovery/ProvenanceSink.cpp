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

} // namespace

std::optional<FoundMovies::Listed> FoundMovies::claim(const QByteArray &digest, const QStringList &members,
                                                      const ContainerSpot &container)
{
    const auto places = m_places.find(digest);
    if (places == m_places.end())
        return std::nullopt;
    Place *matched = nullptr;
    for (Place &place : *places) {
        if (place.members != members || place.offset < container.offset
            || place.offset - container.offset >= container.length)
            continue;
        if (!place.claimed) {
            place.claimed = true;
            return Listed{place.held, false};
        }
        if (!matched)
            matched = &place;
    }
    if (!matched)
        return std::nullopt;
    return Listed{matched->held, true};
}

void FoundMovies::add(const QByteArray &digest, const QStringList &members, int64_t offset, qsizetype held)
{
    if (!digest.isEmpty())
        m_places[digest].push_back({members, offset, held, false});
}

ProvenanceSink::ProvenanceSink(MovieSink &sink, FoundMovies &found, MemberChain members,
                               std::optional<ContainerSpot> container, ByteView bytes, bool macMovie)
    : m_sink(sink)
    , m_found(found)
    , m_members(std::move(members.names))
    , m_url(std::move(members.url))
    , m_container(container)
    , m_bytes(bytes)
    , m_macMovie(macMovie)
    , m_firstOrdinal(found.taken())
{
}

ProvenanceSink::ProvenanceSink(MovieSink &sink, FoundMovies &found, ScanBytes &source, int64_t maxStatedBytes)
    : ProvenanceSink(sink, found, {}, std::nullopt, ByteView(), false)
{
    m_source = std::make_unique<WindowedReads>(source);
    m_maxStatedBytes = maxStatedBytes;
}

ProvenanceSink::~ProvenanceSink() = default;

std::optional<ProjectorMovie> ProvenanceSink::projectorOf(const embed_headinf &record) const
{
    // Layouts place movies in the run's own bytes, never in a decoded body.
    if (!record.inside.isEmpty())
        return std::nullopt;
    if (m_macMovie && record.source_offset == 0)
        return ProjectorMovie{ProjectorKind::Mac, 0, record.extent};
    return m_source ? ProjectorMovieAt(*m_source, record.source_offset)
                    : ProjectorMovieAt(m_bytes, record.source_offset);
}

ByteView ProvenanceSink::statedBytes(const ProjectorMovie &placed) const
{
    if (!m_source)
        return m_bytes.range(placed.offset, placed.length);
    // Read from the source into memory: no more than the walk holds of one
    // member of this source, whatever a trailer says.
    if (placed.length > m_maxStatedBytes)
        return {};
    return m_source->range(placed.offset, placed.length);
}

bool ProvenanceSink::accept(embed_headinf &record)
{
    // Only a movie lying in the run's own bytes has a place to compare.
    const bool lies = record.inside.isEmpty() && record.source_offset >= 0;
    const QByteArray digest = lies ? Digest(record) : QByteArray();
    record.members = m_members;
    record.url = m_url;
    const std::optional<ProjectorMovie> placed = projectorOf(record);
    record.projector = placed ? placed->kind : ProjectorKind::None;
    if (lies && m_container) {
        if (const auto listed = m_found.claim(digest, m_members.mid(0, m_members.size() - 1), *m_container)) {
            // Listed already from the bytes around this member; the
            // member, the offset in it and its layout say more.
            if (!listed->claimed && listed->held >= 0)
                m_sink.foundDeeper(listed->held, record);
            m_found.add(digest, m_members, record.source_offset, listed->held);
            return false;
        }
    }
    // The projector plays the length its layout states, which may differ
    // from the one the movie's header and stream give: those bytes are
    // listed and copied, as they lie in the run's bytes.
    const uint8_t *const signature = record.signature;
    const int64_t extent = record.extent;
    if (placed && placed->length < record.extent) {
        record.extent = placed->length;  // in hand already
    } else if (placed && placed->length > record.extent) {
        if (const ByteView stated = statedBytes(*placed); stated.size() == placed->length) {
            record.signature = stated.data();
            record.extent = stated.size();
        }
    }
    // The scan numbers outer movies from the start of this run; the
    // caller's list numbers them from the start of the source.
    const QList<qsizetype> ordinals = record.inside;
    for (qsizetype &outer : record.inside)
        outer += m_firstOrdinal;
    const qsizetype heldBefore = m_sink.held();
    const bool taken = m_sink.accept(record);
    record.inside = ordinals;
    record.signature = signature;
    record.extent = extent;
    if (!taken)
        return false;
    m_found.countTaken();
    if (lies)
        m_found.add(digest, m_members, record.source_offset, m_sink.held() > heldBefore ? m_sink.held() - 1 : -1);
    return true;
}

void ProvenanceSink::foundDeeper(qsizetype index, const embed_headinf &deeper)
{
    m_sink.foundDeeper(index, deeper);
}

void ProvenanceSink::withdrawTo(qsizetype count)
{
    const qsizetype before = m_sink.held();
    m_sink.withdrawTo(count);
    m_found.uncount(before - m_sink.held());
}

} // namespace torvane
