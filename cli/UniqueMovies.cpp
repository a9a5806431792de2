#include "cli/UniqueMovies.h"

namespace torvane::cli {

void UniqueMovies::waitFor(std::unique_lock<std::mutex> &lock, size_t order)
{
    // Workers take sources in order, so every earlier one is in a worker's
    // hands and reaches its turn without waiting on this one.
    m_turn.wait(lock, [&] { return m_next == order; });
}

void UniqueMovies::done()
{
    ++m_next;
    m_turn.notify_all();
}

void UniqueMovies::mark(size_t order, const QString &source, const MovieList &movies, QList<MovieNotes> &notes)
{
    std::unique_lock lock(m_mutex);
    waitFor(lock, order);
    notes.resize(movies.size());
    for (qsizetype i = 0; i < movies.size(); ++i) {
        const QByteArray &body = movies[i].identity.body_sha256;
        if (body.isEmpty())
            continue;
        if (const auto first = m_first.constFind(body); first != m_first.cend())
            notes[i].duplicateOf = *first;
        else
            m_first.insert(body, DuplicateOf{source, i});
    }
    done();
}

void UniqueMovies::pass(size_t order)
{
    std::unique_lock lock(m_mutex);
    waitFor(lock, order);
    done();
}

} // namespace torvane::cli
