#pragma once
// --unique across a run: the first copy of each movie body, in the order
// the sources are given and walked, whichever worker reads them first.

#include "cli/MovieNotes.h"
#include "movies/MovieRecord.h"

#include <QByteArray>
#include <QHash>

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace torvane::cli {

class UniqueMovies {
public:
    // Waits until every source before `order` has taken its turn, then
    // marks the movies of `source` whose body came before and notes the
    // others as first copies. Every order takes exactly one turn (see
    // Turn), or the ones after it wait for ever.
    void mark(size_t order, const QString &source, const MovieList &movies, QList<MovieNotes> &notes);
    // A source with nothing to mark takes its turn all the same.
    void pass(size_t order);

private:
    void waitFor(std::unique_lock<std::mutex> &lock, size_t order);
    void done();

    std::mutex m_mutex;
    std::condition_variable m_turn;
    size_t m_next = 0;
    QHash<QByteArray, DuplicateOf> m_first;
};

// One source's turn: marks its movies, or passes when it ends without.
class Turn {
public:
    Turn(UniqueMovies *unique, size_t order) : m_unique(unique), m_order(order) {}
    ~Turn()
    {
        if (m_unique && !m_taken)
            m_unique->pass(m_order);
    }
    Turn(const Turn &) = delete;
    Turn &operator=(const Turn &) = delete;

    void mark(const QString &source, const MovieList &movies, QList<MovieNotes> &notes)
    {
        if (!m_unique || m_taken)
            return;
        m_taken = true;
        m_unique->mark(m_order, source, movies, notes);
    }

private:
    UniqueMovies *m_unique = nullptr;
    size_t m_order = 0;
    bool m_taken = false;
};

} // namespace torvane::cli
