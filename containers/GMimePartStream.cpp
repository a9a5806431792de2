/*
 * Lets GMime read an archive part through a custom GObject stream type. The type is registered on
 * first use, and its class table points GMime's stream operations at the functions here. Each
 * stream carries a borrowed part and its own position and bounds; reads go to the part at that
 * position, and substreams share the part under narrower bounds. Writing is refused.
 */
#include "containers/GMimePartStream.h"

#include "containers/GMimeInclude.h"

#include <algorithm>
#include <cerrno>

namespace torvane {

namespace {

// The parent must stay the first field: GObject and Own() cast between the two pointer types.
struct PartStream {
    GMimeStream parent;
    const ArchivePart *part;
};

struct PartStreamClass {
    GMimeStreamClass parent;
};

PartStream *Own(GMimeStream *stream)
{
    return reinterpret_cast<PartStream *>(stream);
}

// A bound_end of -1 means unbounded, so the part's length stands in for it.
gint64 EndOf(GMimeStream *stream)
{
    return stream->bound_end != -1 ? stream->bound_end : Own(stream)->part->length();
}

ssize_t Read(GMimeStream *stream, char *buffer, size_t length)
{
    const gint64 want = std::min<gint64>(EndOf(stream) - stream->position, gint64(length));
    if (want <= 0)
        return 0;
    const PartRead read = Own(stream)->part->readAt(stream->position, buffer, want);
    // An error is reported only when no bytes came with it; otherwise the bytes read are returned
    // and the position moves past them.
    if (read.count == 0 && !read.ok()) {
        errno = read.result.error;
        return -1;
    }
    stream->position += read.count;
    return ssize_t(read.count);
}

ssize_t Write(GMimeStream *, const char *, size_t)
{
    errno = EBADF;
    return -1;
}

int Nothing(GMimeStream *)
{
    return 0;
}

gboolean Ended(GMimeStream *stream)
{
    return stream->position >= EndOf(stream);
}

gint64 Seek(GMimeStream *stream, gint64 offset, GMimeSeekWhence whence)
{
    gint64 to = offset;
    if (whence == GMIME_STREAM_SEEK_SET)
        to += stream->bound_start;
    else if (whence == GMIME_STREAM_SEEK_CUR)
        to += stream->position;
    else
        to += EndOf(stream);
    // The end itself is a valid target, where the next read returns 0. A refused seek leaves the
    // position unchanged.
    if (to < stream->bound_start || to > EndOf(stream)) {
        errno = EINVAL;
        return -1;
    }
    stream->position = to;
    return to;
}

gint64 Tell(GMimeStream *stream)
{
    return stream->position;
}

gint64 Length(GMimeStream *stream)
{
    return EndOf(stream) - stream->bound_start;
}

GType PartStreamType();

// Copies the pointer to the part, not its bytes; the caller owns the new stream's reference.
GMimeStream *Substream(GMimeStream *stream, gint64 start, gint64 end)
{
    auto *sub = static_cast<PartStream *>(g_object_new(PartStreamType(), nullptr));
    sub->part = Own(stream)->part;
    g_mime_stream_construct(&sub->parent, start, end);
    return &sub->parent;
}

void ClassInit(gpointer typeClass, gpointer)
{
    auto *own = static_cast<GMimeStreamClass *>(typeClass);
    own->read = Read;
    own->write = Write;
    own->flush = Nothing;
    own->close = Nothing;
    own->eos = Ended;
    own->reset = Nothing;
    own->seek = Seek;
    own->tell = Tell;
    own->length = Length;
    own->substream = Substream;
}

GType PartStreamType()
{
    // A type name can be registered only once per process; the static local ensures this, also
    // when threads race here.
    static const GType type = g_type_register_static_simple(
        GMIME_TYPE_STREAM, "TorvanePartStream", sizeof(PartStreamClass), ClassInit, sizeof(PartStream), nullptr,
        GTypeFlags(0));
    return type;
}

} // namespace

GMimeStream *NewPartStream(const ArchivePart &part)
{
    auto *stream = static_cast<PartStream *>(g_object_new(PartStreamType(), nullptr));
    stream->part = &part;
    g_mime_stream_construct(&stream->parent, 0, -1);
    return &stream->parent;
}

} // namespace torvane
