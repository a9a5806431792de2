/*
 * Lists the zlib-compressed objects of a PowerPoint stream and inflates one on request. open()
 * keeps the part open and stores each object's place in member order; streamMember() then reads
 * that range through the same part, so open() has to come first. Input and output go through two
 * fixed buffers, which keeps memory use independent of the object's size.
 */
#include "containers/PowerPointContainer.h"


#include <QByteArray>

#include <zlib.h>

#include <algorithm>

namespace torvane {

namespace {

constexpr qsizetype kPieceBytes = 64 * 1024;

} // namespace

PowerPointContainer::PowerPointContainer(ContainerBytes bytes) : m_bytes(std::move(bytes)) {}

bool PowerPointContainer::open()
{
    if (const IoResult opened = m_bytes.openPart(m_part); !opened.ok()) {
        setError(opened.describe());
        return false;
    }
    // One object more than the limit is asked for, so that an excess reaches addMember() instead
    // of being cut off unnoticed.
    const std::optional<QList<PptCompressedObject>> found = FindPptCompressedObjects(m_part, kMaxContainerMembers + 1);
    if (!found) {
        setError(QStringLiteral("the stream cannot be read"));
        return false;
    }
    for (const PptCompressedObject &object : *found) {
        ContainerMember member;
        member.index = int(m_objects.size());
        member.name = QStringLiteral("embedded object %1").arg(member.index + 1);
        // This is the size the record states; inflating does not rely on it and counts the real
        // output against the cap.
        member.size = object.decompressedSize;
        if (!addMember(member))
            break;
        m_objects.push_back(object);
    }
    return true;
}

bool PowerPointContainer::streamMember(const ContainerMember &member, int64_t cap, MemberByteSink &sink)
{
    const PptCompressedObject &object = m_objects[member.index];
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        setError(QStringLiteral("zlib cannot start"));
        return false;
    }
    QByteArray in(kPieceBytes, Qt::Uninitialized);
    QByteArray out(kPieceBytes, Qt::Uninitialized);
    int64_t readAt = 0;
    int64_t total = 0;
    int status = Z_OK;
    bool ok = true;
    bool needInput = true;  // false while inflate may hold output back
    while (ok && status != Z_STREAM_END) {
        if (z.avail_in == 0 && needInput) {
            // Reading is held to the object's own range, so inflate never gets bytes of the record
            // that follows.
            const int64_t want = std::min<int64_t>(in.size(), object.length - readAt);
            const PartRead read = want > 0 ? m_part.readAt(object.offset + readAt, in.data(), want) : PartRead{};
            if (read.count == 0) {
                setError(read.ok() ? QStringLiteral("the object's compressed data ends early") : read.result.describe());
                ok = false;
                break;
            }
            readAt += read.count;
            z.next_in = reinterpret_cast<Bytef *>(in.data());
            z.avail_in = uInt(read.count);
        }
        z.next_out = reinterpret_cast<Bytef *>(out.data());
        z.avail_out = uInt(out.size());
        status = inflate(&z, Z_NO_FLUSH);
        // A full output buffer may mean that inflate has more to give without new input. If the
        // output so far is exactly 65536 bytes, the next call may find nothing to do and return
        // Z_BUF_ERROR, which only sends the loop back for input.
        needInput = z.avail_out != 0 || status == Z_BUF_ERROR;
        if (status == Z_BUF_ERROR && z.avail_in == 0)
            status = Z_OK;  // wants more input
        if (status != Z_OK && status != Z_STREAM_END) {
            setError(QStringLiteral("the object's compressed data is damaged"));
            ok = false;
            break;
        }
        const int64_t produced = out.size() - qsizetype(z.avail_out);
        total += produced;
        if (total > cap) {
            setError(QStringLiteral("the object's inflated bytes are over the limit of %1").arg(cap));
            ok = false;
            break;
        }
        // A refusing sink ends the loop with ok still true, and inflateEnd() below still runs.
        if (produced > 0 && !sink.take(ByteView(reinterpret_cast<const uint8_t *>(out.constData()), produced)))
            break;
    }
    inflateEnd(&z);
    return ok;
}

} // namespace torvane
