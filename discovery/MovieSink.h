#pragma once
// Where discovery hands each movie it accepts.

#include "discovery/VisitedMember.h"
#include "movies/MovieRecord.h"

namespace torvane {

class SourceReport;

// Receives each accepted movie while its bytes are still in memory: the
// `extent` bytes from `signature` on, as they lie, and for a compressed
// movie its decoded body. Movies nested in a compressed one come right
// after it, their `inside` naming the outer movies by ordinal (see
// embed_headinf).
class MovieSink {
public:
    virtual ~MovieSink() = default;
    // True when the movie was taken (written, listed, ...).
    virtual bool accept(embed_headinf &record) = 0;

    // How many movies the sink holds, and taking back those after the
    // first `count`, with their temporary files: what a scan hands over
    // from a source that turned out half-read is withdrawn through these.
    // A sink that keeps nothing holds nothing; one that passes movies on
    // passes these on too.
    virtual qsizetype held() const { return 0; }
    virtual void withdrawTo(qsizetype count) { (void)count; }

    // The movie held at `index` (see held()) turned up again, byte for byte
    // as it lies, inside a container member it was stored in: `deeper`
    // tells that place (members, source_offset, projector), which says
    // more about the movie than the outer bytes did.
    virtual void foundDeeper(qsizetype index, const embed_headinf &deeper)
    {
        (void)index;
        (void)deeper;
    }

    // The walk of the source's containers visits the member `inside`
    // names (outermost first) while movies are searched in it; its bytes
    // lie at `bytes` during the call: where the files a movie loads are
    // looked for.
    virtual void memberVisited(const QStringList &inside, const VisitedMember &bytes)
    {
        (void)inside;
        (void)bytes;
    }
    // Whether memberVisited() needs the bytes of the member `inside`
    // names: a walk that must unpack a member for them (the RAR route)
    // does so only then, and else hands its name over without them.
    virtual bool wantsMemberBytes(const QStringList &inside) const
    {
        (void)inside;
        return false;
    }
};

// A sink that keeps what it takes in a movie list.
class ListMovieSink : public MovieSink {
public:
    explicit ListMovieSink(MovieList &list) : m_list(list), m_first(list.size()) {}

    qsizetype held() const override { return m_list.size(); }
    void withdrawTo(qsizetype count) override;
    void foundDeeper(qsizetype index, const embed_headinf &deeper) override;

protected:
    // Appends `record` without its body and signature pointers (they point
    // into the scan's memory, which goes when discovery returns), its
    // `inside` ordinals turned into indexes of the list.
    void append(const embed_headinf &record);

private:
    MovieList &m_list;
    qsizetype m_first;  // the list's length when this sink began
};

// The sink of the tool itself: writes the temporary file and, when that
// worked, appends the record to the list; a file that could not be written
// goes into `report`, in its place among the source's other problems.
class TempFileMovieSink final : public ListMovieSink {
public:
    TempFileMovieSink(MovieList &list, SourceReport &report) : ListMovieSink(list), m_report(report) {}
    bool accept(embed_headinf &record) override;

private:
    SourceReport &m_report;
};

// The listing's sink: appends the header facts and where the movie lay,
// with no temporary file (temp_path stays empty). Writes nothing, so it
// always takes the movie.
class HeaderFactsMovieSink final : public ListMovieSink {
public:
    using ListMovieSink::ListMovieSink;
    bool accept(embed_headinf &record) override;
};

} // namespace torvane
