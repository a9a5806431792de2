#include "containers/MailChecks.h"

#include "common/WindowedReads.h"
#include "containers/PowerPointRecords.h"

#include <QByteArray>
#include <QList>

#include <algorithm>

namespace torvane {

namespace {

// Headers a mail or a saved page opens with: one of them must be in the
// block at the start.
const QList<QByteArrayView> kMailHeaders{
    "mime-version", "content-type", "received", "return-path", "message-id", "from",
    "subject", "date", "delivered-to", "x-mozilla-status", "snapshot-content-location",
};

bool IsNameCharacter(char c)
{
    // RFC 5322 field names: printable ASCII but the colon and the space.
    return c > ' ' && c < 127 && c != ':';
}

// The header name starting `line` when it is a well-formed header line;
// empty otherwise.
QByteArrayView HeaderName(QByteArrayView line)
{
    qsizetype i = 0;
    while (i < line.size() && i <= 76 && IsNameCharacter(line[i]))
        ++i;
    if (i == 0 || i >= line.size() || line[i] != ':')
        return {};
    return line.first(i);
}

// A header block at the start, up to its blank line or the end of what was
// read: every line a header or the continuation of one, with at least one
// header mails open with. A line cut at the end of the bytes read is let be.
bool StartsWithMailHeaders(QByteArrayView start)
{
    bool known = false;
    qsizetype at = 0;
    while (at < start.size()) {
        const qsizetype newline = start.indexOf('\n', at);
        if (newline < 0)
            break;
        QByteArrayView line = start.sliced(at, newline - at);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            return at > 0 && known;
        if (line[0] == ' ' || line[0] == '\t') {
            if (at == 0)
                return false;
        } else {
            const QByteArrayView name = HeaderName(line);
            if (name.isEmpty())
                return false;
            const QByteArray lower = name.toByteArray().toLower();
            known = known || kMailHeaders.contains(QByteArrayView(lower));
        }
        at = newline + 1;
    }
    return at > 0 && known;
}

bool StartsWithEnvelope(QByteArrayView start)
{
    if (!start.startsWith("From "))
        return false;
    const qsizetype newline = start.indexOf('\n');
    return newline > 0 && !HeaderName(start.sliced(newline + 1)).isEmpty();
}

} // namespace

template <class Bytes>
void CheckMailAtStart(const Bytes &bytes, SpotList &spots)
{
    const ByteView start = bytes.range(0, std::min<int64_t>(bytes.size(), kMailCheckBytes));
    const QByteArrayView text(reinterpret_cast<const char *>(start.data()), qsizetype(start.size()));
    if (text.startsWith("{\\rtf"))
        spots.add(ContainerFormat::Rtf, 0);
    else if (StartsWithEnvelope(text))
        spots.add(ContainerFormat::Mbox, 0);
    else if (StartsWithMailHeaders(text))
        spots.add(ContainerFormat::Mime, 0);
    else if (IsPowerPointDocumentStream(bytes))
        spots.add(ContainerFormat::PowerPoint, 0);
}

template void CheckMailAtStart(const ByteView &, SpotList &);
template void CheckMailAtStart(const WindowedReads &, SpotList &);

} // namespace torvane
