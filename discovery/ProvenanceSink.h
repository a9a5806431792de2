#pragma once
// The sink in front of the caller's while one run of bytes is scanned (the
// source's own, or a container member's): it marks each movie with the
// members that lead to it and the projector layout that places it, numbers
// its outer movies among all the source's movies, and drops a movie stored
// uncompressed in a container, which the scan of the bytes around the
// container already gave.

#include "common/ByteView.h"
#include "common/ScanBytes.h"
#include "common/WindowedReads.h"
#include "containers/ContainerFinder.h"
#include "discovery/MovieSink.h"
#include "movies/ProjectorLayout.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

namespace torvane {

// What the source's runs have found so far: how many movies the caller's
// sink took, and where each movie lying in a run's own bytes was, by its
// bytes' digest, with the index the caller's sink holds it at.
class FoundMovies {
public:
    qsizetype taken() const { return m_taken; }
    void countTaken() { ++m_taken; }
    void uncount(qsizetype movies) { m_taken -= movies; }

    // A movie with these bytes that lay in the run of `members` within
    // `container`'s range, if one did: the index its sink holds it at (-1
    // when the sink holds none). A place not claimed before is preferred
    // and claimed, so that two equal movies in two members each move to
    // their own member.
    struct Listed {
        qsizetype held = -1;
        bool claimed = false;  // true when every matching place was claimed before
    };
    std::optional<Listed> claim(const QByteArray &digest, const QStringList &members, const ContainerSpot &container);
    void add(const QByteArray &digest, const QStringList &members, int64_t offset, qsizetype held);

private:
    struct Place {
        QStringList members;
        int64_t offset = 0;
        qsizetype held = -1;
        bool claimed = false;
    };
    QHash<QByteArray, QList<Place>> m_places;
    qsizetype m_taken = 0;
};

// The members that lead to a run's bytes, outermost first, and the address
// of the innermost that has one (empty when none has).
struct MemberChain {
    QStringList names;
    QString url;
};

class ProvenanceSink final : public MovieSink {
public:
    // `members` lead to the run's bytes (none for the source's own), which
    // lie in `container` in the bytes around them; projector layouts are
    // looked for in `bytes` (the run's, or none); `macMovie` says they are a
    // Mac projector bundle's movie file.
    ProvenanceSink(MovieSink &sink, FoundMovies &found, MemberChain members,
                   std::optional<ContainerSpot> container, ByteView bytes, bool macMovie);
    // For the source's own bytes, whose layouts are read through `source`
    // (ScanBytes::readInto: what the scan holds stays as it is); a layout
    // placing more than `maxStatedBytes` (the most the source's container
    // walk holds of one member) is not read.
    ProvenanceSink(MovieSink &sink, FoundMovies &found, ScanBytes &source, int64_t maxStatedBytes);
    ~ProvenanceSink() override;
    bool accept(embed_headinf &record) override;
    qsizetype held() const override { return m_sink.held(); }
    void withdrawTo(qsizetype count) override;
    void foundDeeper(qsizetype index, const embed_headinf &deeper) override;

private:
    // The layout that places the movie, if one does.
    std::optional<ProjectorMovie> projectorOf(const embed_headinf &record) const;
    // The bytes a layout places, or none when they cannot be read.
    ByteView statedBytes(const ProjectorMovie &placed) const;

    MovieSink &m_sink;
    FoundMovies &m_found;
    QStringList m_members;
    QString m_url;
    std::optional<ContainerSpot> m_container;
    ByteView m_bytes;
    std::unique_ptr<WindowedReads> m_source;
    int64_t m_maxStatedBytes = 0;
    bool m_macMovie = false;
    qsizetype m_firstOrdinal = 0;  // movies taken before this run began
};

} // namespace torvane
