#pragma once
// A back end that decodes its members in pieces: stream() refuses a member
// without bytes, over the cap or not among the back end's own before the
// back end reads it, and unpack() gathers what stream() hands over.

#include "containers/Container.h"

namespace torvane {

class StreamingContainer : public Container {
public:
    bool stream(const ContainerMember &member, int64_t maxSize, MemberByteSink &sink) final;
    std::optional<int64_t> lastUnpackedAt() const final { return m_lastUnpackedAt; }

protected:
    std::optional<QByteArray> unpackWhole(const ContainerMember &member, int64_t maxSize) final;
    // How many members the back end reads, numbered from 0.
    virtual qsizetype readableMembers() const = 0;
    // Hands `sink` the bytes of `member`, one of the back end's, at most
    // `cap` of them; false (with lastError()) when it fails.
    virtual bool streamMember(const ContainerMember &member, int64_t cap, MemberByteSink &sink) = 0;
    // The bytes just streamed lie as they are at `offset` of the container.
    void streamedFrom(int64_t offset) { m_lastUnpackedAt = offset; }

private:
    std::optional<int64_t> m_lastUnpackedAt;
};

} // namespace torvane
