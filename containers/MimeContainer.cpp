/*
 * Lists the leaf parts of a mail or saved web page as members and decodes them on request. open()
 * limits the nesting, lets GMime parse the part and walks the resulting tree with list(), which
 * hands a base address down so that relative Content-Location values can be resolved. Each listed
 * part is kept in m_parts under its member index, and streamMember() reads it from there through a
 * decoding filter.
 */
#include "containers/MimeContainer.h"

#include "containers/GMimePartStream.h"
#include "containers/MimeNesting.h"

#include <QUrl>

#include "containers/GMimeInclude.h"

#include <mutex>

namespace torvane {

namespace {

constexpr qsizetype kPieceBytes = 64 * 1024;

void InitGMime()
{
    // g_mime_init() has to run before other GMime calls; call_once lets containers opened on
    // several threads share one initialisation.
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

QString HeaderOf(GMimeObject *object, const char *name)
{
    const char *value = g_mime_object_get_header(object, name);
    if (!value)
        return {};
    // Folded lines and the spaces a long address was broken with.
    QString text = QString::fromUtf8(value);
    text.remove(u'\r');
    text.remove(u'\n');
    return text.trimmed();
}

// An address with a host, as a page is served from; anything else (a cid:,
// a file on the saver's disk) is no address of ours.
QUrl ServedAddress(const QString &text, const QUrl &base)
{
    if (text.isEmpty())
        return {};
    QUrl url(text);
    // A relative "img/a.png" takes its host from `base`; without a valid base it stays relative
    // and is dropped below. A "cid:" address is absolute but has no host, so it is dropped too.
    if (url.isRelative() && base.isValid())
        url = base.resolved(url);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return {};
    return url;
}

// The base `object`'s own Content-Location resolves against: its
// Content-Base, else the one around it.
QUrl ContentBase(GMimeObject *object, const QUrl &outer)
{
    const QUrl base = ServedAddress(HeaderOf(object, "Content-Base"), outer);
    return base.isValid() ? base : outer;
}

// The base the parts inside `object` resolve their addresses against: its
// own Content-Base, else its own address, else the one around it.
QUrl BaseOf(GMimeObject *object, const QUrl &outer)
{
    const QUrl base = ContentBase(object, outer);
    for (const char *header : {"Content-Location", "Snapshot-Content-Location"}) {
        if (const QUrl url = ServedAddress(HeaderOf(object, header), base); url.isValid())
            return url;
    }
    return base;
}

QString LastLevel(const QUrl &url)
{
    // Decoded for use as a member name: "img/a%20b.png" gives "a b.png". A path that ends in a
    // slash gives an empty name, and list() then falls back to a numbered one.
    return url.fileName(QUrl::FullyDecoded);
}

} // namespace

MimeContainer::MimeContainer(ContainerBytes bytes) : m_bytes(std::move(bytes)) {}

MimeContainer::~MimeContainer()
{
    for (GMimePart *part : std::as_const(m_parts))
        g_object_unref(part);
    if (m_message)
        g_object_unref(m_message);
}

bool MimeContainer::open()
{
    if (const IoResult opened = m_bytes.openPart(m_part); !opened.ok()) {
        setError(opened.describe());
        return false;
    }
    // Counted on the raw bytes before GMime sees them, so a mail nested too deeply is refused
    // before it is parsed.
    const std::optional<int> nesting = CountMimeNesting(m_part, kMaxMimeNesting);
    if (!nesting) {
        setError(QStringLiteral("the mail cannot be read"));
        return false;
    }
    if (*nesting > kMaxMimeNesting) {
        setError(QStringLiteral("the mail holds more than %1 multiparts and attached mails").arg(kMaxMimeNesting));
        return false;
    }
    InitGMime();
    GMimeStream *stream = NewPartStream(m_part);
    GMimeParser *parser = g_mime_parser_new_with_stream(stream);
    // The parser holds its own reference to the stream, so this one can go at once; the stream
    // then lives as long as its users need it.
    g_object_unref(stream);
    g_mime_parser_set_format(parser, GMIME_FORMAT_MESSAGE);
    m_message = g_mime_parser_construct_message(parser, nullptr);
    g_object_unref(parser);
    if (!m_message) {
        setError(QStringLiteral("GMime finds no mail in the bytes"));
        return false;
    }
    GMimeObject *root = g_mime_message_get_mime_part(m_message);
    // A message without a root part still opens, with no members.
    if (root)
        list(root, BaseOf(GMIME_OBJECT(m_message), {}), 0);
    return true;
}

// Walks the tree depth first, so members are numbered in the order their parts appear. Multiparts
// and attached mails only pass on a base address; they are not members themselves, but the parts
// inside them are.
void MimeContainer::list(GMimeObject *object, const QUrl &outer, int depth)
{
    if (depth > kMaxMimeNesting)
        return;
    QUrl base = BaseOf(object, outer);
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart *multipart = GMIME_MULTIPART(object);
        const int count = g_mime_multipart_get_count(multipart);
        const bool related = g_mime_content_type_is_type(g_mime_object_get_content_type(object), "multipart", "related");
        for (int i = 0; i < count; ++i) {
            GMimeObject *child = g_mime_multipart_get_part(multipart, i);
            list(child, base, depth + 1);
            // A web archive's other parts are relative to its page, the first.
            if (related && i == 0)
                base = BaseOf(child, base);
            // Ends the loop at every level of the recursion once the listing is cut.
            if (membersCut())
                return;
        }
        return;
    }
    if (GMIME_IS_MESSAGE_PART(object)) {
        if (GMimeMessage *message = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object))) {
            if (GMimeObject *root = g_mime_message_get_mime_part(message))
                list(root, BaseOf(GMIME_OBJECT(message), base), depth + 1);
        }
        return;
    }
    if (!GMIME_IS_PART(object))
        return;
    GMimePart *part = GMIME_PART(object);
    ContainerMember member;
    member.index = int(m_parts.size());
    const QString location = HeaderOf(object, "Content-Location");
    // Resolved against ContentBase() and not `base`, because `base` may already be this part's own
    // address.
    const QUrl url = ServedAddress(location, ContentBase(object, outer));
    if (url.isValid())
        member.url = url.toString(QUrl::FullyEncoded);
    if (const char *filename = g_mime_part_get_filename(part))
        member.name = QString::fromUtf8(filename);
    // The name comes from the declared filename, then the last level of the address, then the
    // number: the third part without either becomes "part 3".
    if (member.name.isEmpty())
        member.name = LastLevel(url.isValid() ? url : QUrl(location));
    if (member.name.isEmpty())
        member.name = QStringLiteral("part %1").arg(member.index + 1);
    // Nothing is stored for a member that addMember() turns down, so positions in m_parts keep
    // matching member indexes.
    if (!addMember(member))
        return;
    // GMime only lends the part during the walk; this reference belongs to m_parts and is given
    // back in the destructor.
    g_object_ref(part);
    m_parts.push_back(part);
}

bool MimeContainer::streamMember(const ContainerMember &member, int64_t cap, MemberByteSink &sink)
{
    GMimeDataWrapper *content = g_mime_part_get_content(m_parts[member.index]);
    if (!content) {
        setError(QStringLiteral("the part has no content"));
        return false;
    }
    GMimeStream *raw = g_mime_data_wrapper_get_stream(content);
    // The stream belongs to the content and keeps its position between calls, so a second read of
    // the same member would otherwise start where the first one stopped.
    g_mime_stream_reset(raw);
    GMimeStream *decoded = g_mime_stream_filter_new(raw);
    const GMimeContentEncoding encoding = g_mime_data_wrapper_get_encoding(content);
    // Only these encodings change the bytes; parts in any other encoding pass through the filter
    // stream as they are.
    if (encoding == GMIME_CONTENT_ENCODING_BASE64 || encoding == GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE
        || encoding == GMIME_CONTENT_ENCODING_UUENCODE) {
        GMimeFilter *filter = g_mime_filter_basic_new(encoding, FALSE);
        g_mime_stream_filter_add(GMIME_STREAM_FILTER(decoded), filter);
        g_object_unref(filter);
    }
    QByteArray piece(kPieceBytes, Qt::Uninitialized);
    int64_t total = 0;
    bool ok = true;
    for (;;) {
        const ssize_t read = g_mime_stream_read(decoded, piece.data(), size_t(piece.size()));
        if (read < 0) {
            setError(QStringLiteral("the part cannot be read"));
            ok = false;
            break;
        }
        if (read == 0)
            break;
        total += read;
        // Checked before the piece is handed on, so the sink never gets more than `cap` bytes.
        // With a cap of 100000 and full pieces, the first 65536 bytes are delivered and the second
        // piece, which makes 131072, fails the member.
        if (total > cap) {
            setError(QStringLiteral("the part's decoded bytes are over the limit of %1").arg(cap));
            ok = false;
            break;
        }
        // A sink that wants no more ends the loop with `ok` still true, so the read counts as a
        // success.
        if (!sink.take(ByteView(reinterpret_cast<const uint8_t *>(piece.constData()), read)))
            break;
    }
    // Every way out of the loop comes through here, so the filter stream is released after
    // failures too; `raw` is only borrowed from the content and is not released.
    g_object_unref(decoded);
    return ok;
}

} // namespace torvane
