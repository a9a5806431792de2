#include "containers/MboxMessages.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>

namespace torvane {

namespace {

constexpr int64_t kChunkBytes = 1 << 20;
constexpr QByteArrayView kEnvelope("From ");

// The lines of a part that start with "From ", found chunk by chunk.
class EnvelopeLines {
public:
    explicit EnvelopeLines(const ArchivePart &part) : m_part(part) {}

    // The next line start, in order from the start of the part.
    bool next(int64_t &lineStart)
    {
        while (m_hit >= m_starts.size()) {
            if (!refill())
                return false;
        }
        lineStart = m_starts[m_hit++];
        return true;
    }

    // The offset after the first newline at or after `from`; the part's
    // length when there is none.
    int64_t afterNewline(int64_t from)
    {
        QByteArray chunk(4096, Qt::Uninitialized);
        for (int64_t at = from; at < m_part.length();) {
            const PartRead read = m_part.readAt(at, chunk.data(), std::min<int64_t>(chunk.size(), m_part.length() - at));
            if (read.count == 0) {
                m_result = read.ok() ? IoResult::failure(EIO) : read.result;
                break;
            }
            const qsizetype newline = QByteArrayView(chunk.constData(), qsizetype(read.count)).indexOf('\n');
            if (newline >= 0)
                return at + newline + 1;
            at += read.count;
        }
        return m_part.length();
    }

    const IoResult &result() const { return m_result; }

private:
    bool refill()
    {
        m_starts.clear();
        m_hit = 0;
        if (m_at >= m_part.length() || !m_result.ok())
            return false;
        QByteArray chunk(qsizetype(std::min(kChunkBytes, m_part.length() - m_at)), Qt::Uninitialized);
        const PartRead read = m_part.readAt(m_at, chunk.data(), chunk.size());
        if (read.count == 0) {
            m_result = read.ok() ? IoResult::failure(EIO) : read.result;
            return false;
        }
        // The bytes before this chunk that a line start needs: the newline
        // before it, and the start of an envelope split across chunks.
        const QByteArray window = m_tail + QByteArrayView(chunk.constData(), qsizetype(read.count)).toByteArray();
        const int64_t windowStart = m_at - m_tail.size();
        for (qsizetype hit = window.indexOf(kEnvelope); hit >= 0; hit = window.indexOf(kEnvelope, hit + 1)) {
            const int64_t at = windowStart + hit;
            if (at <= m_lastStart)
                continue;  // found in the chunk before
            if (at == 0 || (hit > 0 && window[hit - 1] == '\n')) {
                m_starts.push_back(at);
                m_lastStart = at;
            }
        }
        m_at += read.count;
        m_tail = window.right(kEnvelope.size());
        return true;
    }

    const ArchivePart &m_part;
    int64_t m_at = 0;
    QByteArray m_tail;
    QList<int64_t> m_starts;
    qsizetype m_hit = 0;
    int64_t m_lastStart = -1;
    IoResult m_result;
};

} // namespace

MboxMessages FindMboxMessages(const ArchivePart &part, int maxMessages)
{
    MboxMessages found;
    EnvelopeLines lines(part);
    int64_t start = 0;
    if (!lines.next(start) || start != 0) {
        found.result = lines.result();
        return found;
    }
    for (bool more = true; more;) {
        // The next envelope starts after this one's newline, or there is none.
        const int64_t body = lines.afterNewline(start);
        int64_t next = 0;
        more = lines.next(next);
        const int64_t end = more ? next : part.length();
        if (found.messages.size() >= maxMessages) {
            found.cut = true;
            break;
        }
        found.messages.push_back({body, end - body});
        start = next;
    }
    found.result = lines.result();
    return found;
}

} // namespace torvane
