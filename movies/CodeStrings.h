#pragma once
// The string constants read out of a movie's code, each kept once in the
// order met, within caps that a hostile movie cannot push memory past.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSet>

#include <cstdint>

namespace torvane {

// Strings kept per movie, and their bytes together, at most: a real game
// holds some thousands; past these the rest are dropped.
inline constexpr qsizetype kMaxCodeStrings = 200000;
inline constexpr int64_t kMaxCodeStringBytes = int64_t{32} << 20;

class CodeStrings {
public:
    // Keeps `text` unless it is empty, kept already or a cap is reached.
    void add(QByteArrayView text)
    {
        if (text.isEmpty() || full())
            return;
        const QByteArray copy = text.toByteArray();
        if (m_seen.contains(copy))
            return;
        m_seen.insert(copy);
        m_bytes += copy.size();
        m_strings.append(copy);
    }
    bool full() const { return m_strings.size() >= kMaxCodeStrings || m_bytes >= kMaxCodeStringBytes; }
    const QList<QByteArray> &strings() const { return m_strings; }

private:
    QList<QByteArray> m_strings;
    QSet<QByteArray> m_seen;
    int64_t m_bytes = 0;
};

} // namespace torvane
