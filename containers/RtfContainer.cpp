/*
 * Presents the objects of an RTF document as container members. Opening reads the part and lists
 * the objects, and streaming later decodes one of them again from that same part, so open() has to
 * succeed first.
 */
#include "containers/RtfContainer.h"


namespace torvane {

RtfContainer::RtfContainer(ContainerBytes bytes) : m_bytes(std::move(bytes)) {}

bool RtfContainer::open()
{
    if (const IoResult opened = m_bytes.openPart(m_part); !opened.ok()) {
        setError(opened.describe());
        return false;
    }
    const RtfObjects found = FindRtfObjects(m_part, kMaxContainerMembers);
    // A failed read is fatal only when it left no objects; otherwise those found are listed, and
    // the error is set while open() still returns true.
    if (!found.result.ok() && found.objects.isEmpty()) {
        setError(found.result.describe());
        return false;
    }
    for (const RtfObject &object : found.objects) {
        ContainerMember member;
        // The index is the position in m_objects, which streamMember() looks up, so both lists
        // must grow together.
        member.index = int(m_objects.size());
        member.name = object.className.isEmpty()
                          ? QStringLiteral("object %1").arg(member.index + 1)
                          : QStringLiteral("object %1 (%2)").arg(member.index + 1).arg(object.className);
        member.size = object.nativeSize;
        addMember(member);
        m_objects.push_back(object);
    }
    if (found.cut)
        addMember({});  // marks the listing as cut
    if (!found.result.ok())
        setError(found.result.describe());
    return true;
}

bool RtfContainer::streamMember(const ContainerMember &member, int64_t cap, MemberByteSink &sink)
{
    const RtfDecodeResult decoded =
        DecodeRtfObject(m_part, m_objects[member.index], cap, [&](ByteView piece) { return sink.take(piece); });
    if (decoded.overLimit)
        setError(QStringLiteral("the object's decoded bytes are over the limit of %1").arg(cap));
    else if (!decoded.ok)
        setError(decoded.result.describe());
    return decoded.ok;
}

} // namespace torvane
