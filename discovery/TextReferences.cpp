/*
 * Splits incoming byte pieces into lines, passes them to ReferencesInText and keeps each distinct
 * reference in order of first appearance. An unfinished line waits in m_line between calls to
 * feed, so finish must follow the last piece to read a final line that has no line feed. finish
 * also empties all state, leaving the object ready for another text.
 */
#include "discovery/TextReferences.h"

#include "movies/FileReference.h"

#include <utility>

namespace torvane {

void TextReferences::readLines(QByteArrayView lines)
{
    for (const QString &reference : ReferencesInText(lines)) {
        if (!m_seen.contains(reference)) {
            m_seen.insert(reference);
            m_references.append(reference);
        }
    }
}

void TextReferences::feed(ByteView piece)
{
    QByteArrayView rest(reinterpret_cast<const char *>(piece.data()), static_cast<qsizetype>(piece.size()));
    while (!rest.isEmpty()) {
        const qsizetype lineEnd = rest.indexOf('\n');
        if (lineEnd < 0) {
            // Room is above zero here, because m_line is cleared as soon as it reaches
            // kMaxTextLine; so each pass consumes bytes and the loop ends.
            const qsizetype room = static_cast<qsizetype>(kMaxTextLine) - m_line.size();
            m_line.append(rest.first(std::min(room, rest.size())));
            rest = rest.sliced(std::min(room, rest.size()));
            if (m_line.size() >= kMaxTextLine) {
                readLines(m_line);
                m_line.clear();
            }
            continue;
        }
        // Whole lines straight from the piece; one begun in an earlier
        // piece is joined first.
        const QByteArrayView lines = rest.first(lineEnd + 1);
        // With nothing carried over, all complete lines go in one call, and only the tail after
        // the last line feed is buffered.
        if (m_line.isEmpty()) {
            const qsizetype lastEnd = rest.lastIndexOf('\n');
            readLines(rest.first(lastEnd + 1));
            rest = rest.sliced(lastEnd + 1);
            continue;
        }
        m_line.append(lines);
        readLines(m_line);
        m_line.clear();
        rest = rest.sliced(lines.size());
    }
}

QStringList TextReferences::finish()
{
    if (!m_line.isEmpty())
        readLines(m_line);
    m_line.clear();
    m_seen.clear();
    return std::exchange(m_references, {});
}

} // namespace torvane
