#pragma once
// Takes a member's bytes as its back end hands them over: a small member is
// kept in memory, a larger one goes on to a file in the run's private
// temporary folder, so that no member of any size is held whole. The file
// is removed with this object.

#include "containers/MemberByteSink.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace torvane {

// Bytes of one member kept in memory, at most; past them it is spilled.
inline constexpr int64_t kMaxMemberInMemory = int64_t{8} << 20;

class MemberSpill final : public MemberByteSink {
public:
    explicit MemberSpill(int64_t maxInMemory = kMaxMemberInMemory) : m_maxInMemory(maxInMemory) {}
    ~MemberSpill() override;
    MemberSpill(const MemberSpill &) = delete;
    MemberSpill &operator=(const MemberSpill &) = delete;

    bool take(ByteView piece) override;
    bool restart() override;

    // The bytes taken, when they stayed in memory.
    const QByteArray &inMemory() const { return m_bytes; }
    // The file they went to, when they did; empty while in memory.
    const QString &file() const { return m_path; }
    int64_t length() const { return m_length; }
    // Why the bytes could not be written (the file's error), else empty:
    // the member is then not read.
    const QString &error() const { return m_error; }

private:
    bool spill();

    int64_t m_maxInMemory;
    QByteArray m_bytes;
    QString m_path;
    int m_fd = -1;
    int64_t m_length = 0;
    QString m_error;
};

} // namespace torvane
