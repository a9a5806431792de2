#pragma once
// One container opened by one of its back ends: its members, listed with
// name, size and kind, and each member's bytes streamed (or unpacked whole,
// for tests and small callers) on request with the output capped at its
// declared size. The shape is the RAR reader's.

#include "containers/MemberByteSink.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace torvane {

struct ContainerMember {
    int index = 0;            // the back end's own number for the member
    QString name;             // as the container stores it; never a path on our side
    int64_t size = -1;        // declared unpacked size; -1 when the container does not say
    bool isDirectory = false;
    bool isLink = false;      // links, devices and other members without bytes of their own
    bool isEncrypted = false;
    // The absolute address the member was served from, where its container
    // says (a web archive's Content-Location, a browser cache's key).
    QString url;
    bool hasBytes() const { return !isDirectory && !isLink && !isEncrypted; }
};

// Members listed per container, at most: a listing of millions of empty
// members would otherwise cost minutes and memory before any is read.
inline constexpr int kMaxContainerMembers = 20000;

// Where a back end wrote a member's bytes as they are: [offset, offset +
// length) of the file at `path` (7-Zip's output, innoextract's files).
struct MemberFile {
    QString path;
    int64_t offset = 0;
    int64_t length = 0;
};

class Container {
public:
    virtual ~Container() = default;

    // Which back end reads it: "libarchive", "7-Zip", "innoextract", "RAR".
    virtual QString backendName() const = 0;
    const QList<ContainerMember> &members() const { return m_members; }
    // True when the listing stopped at kMaxContainerMembers.
    bool membersCut() const { return m_membersCut; }

    // The member's bytes whole: never more than its declared size, nor than
    // `maxSize` when the size is not declared; nothing (with lastError())
    // when the back end fails, the member has no bytes or is larger. For
    // tests and small reads: the walk never calls it, it streams.
    std::optional<QByteArray> unpack(const ContainerMember &member, int64_t maxSize);
    // Calls of unpack() made on this thread so far.
    static int64_t unpackCallsOnThisThread();

    // The member's bytes handed to `sink` in pieces as the back end
    // decodes them, under the same caps as unpack(); false (with
    // lastError()) when the back end fails. No member of any size is held
    // whole on the way: the walk reads members only so.
    virtual bool stream(const ContainerMember &member, int64_t maxSize, MemberByteSink &sink) = 0;

    // Where the member's bytes lie, as they are, in the container's bytes,
    // when the back end can tell without unpacking them (a stored member of
    // an ISO image, TAR or ZIP): they are then read there, in place of
    // unpack() or stream(). Nothing when it cannot tell or they are encoded.
    virtual std::optional<int64_t> storedAt(const ContainerMember &member)
    {
        (void)member;
        return std::nullopt;
    }

    // The member's bytes in a file the back end wrote, under the same caps
    // as unpack(), when it writes them to one: they are then read there,
    // in place of unpack() or stream(). Nothing when it does not; unpack()
    // and stream() then say why, if the member cannot be had at all.
    virtual std::optional<MemberFile> unpackedFile(const ContainerMember &member, int64_t maxSize)
    {
        (void)member;
        (void)maxSize;
        return std::nullopt;
    }

    // Where the bytes the last unpack() or stream() gave lie, as they are,
    // in the container's bytes: known when the back end read them straight from
    // there (a stored member), so a search of those bytes is a search of
    // the member. Nothing when it does not know or they were decoded.
    virtual std::optional<int64_t> lastUnpackedAt() const { return std::nullopt; }

    // The back end's words for the last failure, for messages and logs.
    const QString &lastError() const { return m_lastError; }

protected:
    virtual std::optional<QByteArray> unpackWhole(const ContainerMember &member, int64_t maxSize) = 0;
    // Appends a listed member; false once the listing is full.
    bool addMember(ContainerMember member);
    // Takes another back end's listing as it is.
    void setMembers(const QList<ContainerMember> &members, bool cut)
    {
        m_members = members;
        m_membersCut = cut;
    }
    // Refuses members without bytes or larger than the cap before any work;
    // returns the most bytes the member may yield.
    std::optional<int64_t> outputCap(const ContainerMember &member, int64_t maxSize);
    void setError(const QString &text) { m_lastError = text; }

    QList<ContainerMember> m_members;

private:
    bool m_membersCut = false;
    QString m_lastError;
};

} // namespace torvane
