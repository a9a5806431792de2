#pragma once
// Sinks the back ends that decode in pieces share: one that stops at the
// member's cap and says so, one that gathers a member for unpack().

#include "containers/Container.h"
#include "containers/MemberByteSink.h"

#include <QByteArray>

#include <cstdint>

namespace torvane {

// Hands the pieces on until the member's cap, and says when it was passed.
class CappedSink final : public MemberByteSink {
public:
    CappedSink(MemberByteSink &next, int64_t cap) : m_next(next), m_cap(cap) {}
    bool take(ByteView piece) override
    {
        if (piece.size() > m_cap - m_count) {
            m_over = true;
            return false;
        }
        m_count += piece.size();
        m_stopped = !m_next.take(piece);
        return !m_stopped;
    }
    // The cap was passed: the member is larger than it may be.
    bool over() const { return m_over; }
    // The sink after this one wanted no more.
    bool stopped() const { return m_stopped; }

private:
    MemberByteSink &m_next;
    int64_t m_cap;
    int64_t m_count = 0;
    bool m_over = false;
    bool m_stopped = false;
};

// Gathers the pieces in memory; starts again when asked.
class GatheredMember final : public MemberByteSink {
public:
    bool take(ByteView piece) override
    {
        bytes.append(reinterpret_cast<const char *>(piece.data()), static_cast<qsizetype>(piece.size()));
        return true;
    }
    bool restart() override
    {
        bytes.clear();
        return true;
    }
    QByteArray bytes;
};

} // namespace torvane
