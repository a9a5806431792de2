/*
 * Opens a PDF through qpdf and hands out the decoded bytes of its streams one member at a time.
 * open() goes over the objects twice, first to collect names from file entries, then to list the
 * streams, and keeps their object ids in member order. streamMember() looks an id up again and has
 * qpdf push decoded pieces through SinkPipeline, the size cap and StoredBytesCheck to the caller's
 * sink. If the pieces equal the file's own bytes, their offset is reported too. open() has to
 * succeed first, since it fills the state that streamMember() reads.
 */
#include "containers/PdfContainer.h"

#include "common/PathBytes.h"
#include "containers/ArchivePart.h"
#include "containers/MemberSinks.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <QHash>

#include <cstring>
#include <exception>

namespace torvane {

namespace {

// File entries (/Filespec dictionaries) sit this deep in the objects around them at most
// (an annotation's /FS, a RichMedia instance's /Asset).
constexpr int kMaxFileEntryDepth = 8;

// Thrown from the pipeline to end qpdf's decoding early; qpdf catches it.
struct PipeStop : std::exception {};

// The end of qpdf's decoding chain: it turns writes into pieces for a MemberByteSink, and a
// refused piece into an exception, because write() has no return value to stop with.
class SinkPipeline final : public Pipeline {
public:
    explicit SinkPipeline(MemberByteSink &sink) : Pipeline("member", nullptr), m_sink(sink) {}
    void write(unsigned char const *data, size_t length) override
    {
        // Should qpdf write again after it caught the first PipeStop, the sink, which has already
        // refused, is not called a second time.
        if (m_stopped)
            throw PipeStop();
        if (length > 0 && !m_sink.take(ByteView(data, static_cast<int64_t>(length)))) {
            m_stopped = true;
            throw PipeStop();
        }
    }
    void finish() override {}
    bool stopped() const { return m_stopped; }

private:
    MemberByteSink &m_sink;
    bool m_stopped = false;
};

// Hands the pieces on and checks them against the bytes at `at` of the
// file (no check for a negative `at`).
class StoredBytesCheck final : public MemberByteSink {
public:
    StoredBytesCheck(MemberByteSink &next, ArchivePart &part, int64_t at) : m_next(next), m_part(part), m_at(at)
    {
        m_same = at >= 0;
    }
    bool take(ByteView piece) override
    {
        // After one difference or failed read m_same stays false, and later pieces are passed on
        // without reading the file. With m_at 1000, pieces of 400 and 100 bytes are compared at
        // 1000 and 1400.
        if (m_same) {
            m_copy.resize(static_cast<qsizetype>(piece.size()));
            const PartRead read = m_part.readAt(m_at + m_count, m_copy.data(), piece.size());
            m_same = read.ok() && read.count == piece.size()
                     && std::memcmp(m_copy.constData(), piece.data(), static_cast<size_t>(piece.size())) == 0;
        }
        m_count += piece.size();
        return m_next.take(piece);
    }
    // Every byte handed over, and at least one, is the file's at `at`.
    bool matched() const { return m_same && m_count > 0; }

private:
    MemberByteSink &m_next;
    ArchivePart &m_part;
    int64_t m_at;
    int64_t m_count = 0;
    bool m_same = false;
    QByteArray m_copy;
};

QString FileEntryName(QPDFObjectHandle entry)
{
    // The first key that holds a string decides, so the Unicode name in /UF goes before /F and the
    // platform keys.
    for (const char *key : {"/UF", "/F", "/Unix", "/DOS", "/Mac"}) {
        QPDFObjectHandle name = entry.getKey(key);
        if (name.isString())
            return QString::fromStdString(name.getUTF8Value());
    }
    return QString();
}

using FileEntryNames = QHash<QPair<int, int>, QString>;

// Names the embedded file streams of every file entry (/Filespec dictionary) in `object`
// and the direct objects inside it.
void NoteFileEntries(QPDFObjectHandle object, FileEntryNames &names, int depth)
{
    if (depth > kMaxFileEntryDepth)
        return;
    if (object.isStream())
        object = object.getDict();
    if (object.isDictionary()) {
        QPDFObjectHandle files = object.getKey("/EF");
        if (files.isDictionary()) {
            const QString name = FileEntryName(object);
            for (const char *key : {"/UF", "/F"}) {
                QPDFObjectHandle file = files.getKey(key);
                if (file.isStream() && !name.isEmpty())
                    names.insert({file.getObjectID(), file.getGeneration()}, name);
            }
        }
        // Indirect items are skipped because open() passes the file's indirect objects here one by
        // one, at depth 0. This also keeps circular references from being followed; the depth
        // limit is for direct nesting alone.
        for (auto &item : object.ditems()) {
            if (!item.second.isIndirect())
                NoteFileEntries(item.second, names, depth + 1);
        }
    } else if (object.isArray()) {
        for (auto item : object.aitems()) {
            if (!item.isIndirect())
                NoteFileEntries(item, names, depth + 1);
        }
    }
}

// Cross-reference streams and object streams hold the PDF's own bookkeeping and packed objects,
// which qpdf has already read, so they are not listed as members.
bool IsStructure(QPDFObjectHandle stream)
{
    QPDFObjectHandle type = stream.getDict().getKey("/Type");
    return type.isNameAndEquals("/XRef") || type.isNameAndEquals("/ObjStm");
}

} // namespace

PdfContainer::PdfContainer(ContainerBytes bytes) : m_bytes(std::move(bytes)) {}

// Defined here, where QPDF is a complete type: the header only declares it, and unique_ptr needs
// the full class to delete it.
PdfContainer::~PdfContainer() = default;

bool PdfContainer::open()
{
    m_members.clear();
    m_streams.clear();
    const PreparedPath file = m_bytes.asFile();
    if (!file) {
        setError(QStringLiteral("cannot prepare a file for qpdf: ") + file.result.describe());
        return false;
    }
    try {
        m_pdf = std::make_unique<QPDF>();
        m_pdf->setSuppressWarnings(true);
        m_pdf->processFile(PathToBytes(file.path).constData());
        std::vector<QPDFObjectHandle> objects = m_pdf->getAllObjects();
        FileEntryNames names;
        for (QPDFObjectHandle &object : objects)
            NoteFileEntries(object, names, 0);
        // A second pass, because a file entry may come after the stream it names; all names must
        // be known before the first member is added.
        for (QPDFObjectHandle &object : objects) {
            if (!object.isStream() || IsStructure(object))
                continue;
            const QPair<int, int> id{object.getObjectID(), object.getGeneration()};
            ContainerMember member;
            // The index is the position the id is about to get in m_streams. The id is stored only
            // after addMember() accepts the member, so a refusal leaves no id without a member.
            member.index = static_cast<int>(m_streams.size());
            member.name = names.value(id, QStringLiteral("stream %1").arg(id.first));
            if (!addMember(std::move(member)))
                break;
            m_streams.push_back({id.first, id.second});
        }
    } catch (const QPDFExc &error) {
        setError(error.getErrorCode() == qpdf_e_password
                     ? QStringLiteral("it needs a password")
                     : QStringLiteral("qpdf cannot read it (%1)").arg(QString::fromStdString(error.getMessageDetail())));
        return false;
    } catch (const std::exception &error) {
        setError(QStringLiteral("qpdf cannot read it (%1)").arg(QString::fromUtf8(error.what())));
        return false;
    }
    if (m_members.isEmpty()) {
        setError(QStringLiteral("it holds no streams"));
        return false;
    }
    return true;
}

bool PdfContainer::streamMember(const ContainerMember &member, int64_t cap, MemberByteSink &sink)
{
    const ObjectId id = m_streams[member.index];
    // A stream without filters lies in the file as it is, if the bytes
    // there are the ones handed over: its search is then a search there.
    const std::optional<int64_t> rawAt = unfilteredAt(id);
    ArchivePart part;
    const bool comparing = rawAt && m_bytes.openPart(part);
    // Without a known offset or an opened part, -1 turns the comparison off and matched() stays
    // false. The cap stands ahead of the check and the caller's sink, so it counts decoded bytes,
    // not stored ones.
    StoredBytesCheck stored(sink, part, comparing ? *rawAt : -1);
    CappedSink capped(stored, cap);
    SinkPipeline pipeline(capped);
    bool decoded = false;
    try {
        QPDFObjectHandle object = m_pdf->getObjectByID(id.number, id.generation);
        // This decode level undoes the lossless filters but not lossy ones, so a JPEG image
        // arrives as its JPEG data.
        decoded = object.pipeStreamData(&pipeline, nullptr, 0, qpdf_dl_specialized, true);
    } catch (const std::exception &error) {
        setError(QStringLiteral("qpdf cannot decode it (%1)").arg(QString::fromUtf8(error.what())));
        return false;
    }
    // Tested before stopped(), because a stop at the cap also ends the pipeline early and would
    // otherwise pass for the sink's own wish to stop.
    if (capped.over()) {
        setError(QStringLiteral("the stream decodes to more than the limit of %1 bytes").arg(cap));
        return false;
    }
    // A sink that has seen enough makes the decoding end early too; that counts as success.
    if (!decoded && !pipeline.stopped()) {
        setError(QStringLiteral("qpdf cannot decode the stream"));
        return false;
    }
    // The offset is reported only after a complete decoding in which all pieces matched, since one
    // matching piece says nothing about the rest.
    if (decoded && rawAt && stored.matched())
        streamedFrom(*rawAt);
    return true;
}

std::optional<int64_t> PdfContainer::unfilteredAt(const ObjectId &id)
{
    try {
        QPDFObjectHandle object = m_pdf->getObjectByID(id.number, id.generation);
        QPDFObjectHandle filter = object.getDict().getKey("/Filter");
        // Both a missing /Filter, which qpdf returns as null, and an empty array mean that the
        // data is stored as it is.
        const bool filtered = !filter.isNull() && !(filter.isArray() && filter.getArrayNItems() == 0);
        // qpdf notes a stream's data where it parsed the stream.
        const int64_t at = object.getParsedOffset();
        // In an encrypted file the stored bytes are ciphertext, so even a stream without filters
        // differs from what qpdf hands over.
        if (m_pdf->isEncrypted() || filtered || at < 0)
            return std::nullopt;
        return at;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace torvane
