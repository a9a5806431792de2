#include "containers/PdfContainer.h"

#include "common/PathBytes.h"
#include "containers/ArchivePart.h"
#include "containers/MemberSinks.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <QHash>

#include <exception>

namespace torvane {

namespace {

// File specifications sit this deep in the objects around them at most
// (an annotation's /FS, a RichMedia instance's /Asset).
constexpr int kMaxSpecDepth = 8;

// Thrown from the pipeline to end qpdf's decoding early; qpdf catches it.
struct PipeStop : std::exception {};

class SinkPipeline final : public Pipeline {
public:
    explicit SinkPipeline(MemberByteSink &sink) : Pipeline("member", nullptr), m_sink(sink) {}
    void write(unsigned char const *data, size_t length) override
    {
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

QString SpecName(QPDFObjectHandle spec)
{
    for (const char *key : {"/UF", "/F", "/Unix", "/DOS", "/Mac"}) {
        QPDFObjectHandle name = spec.getKey(key);
        if (name.isString())
            return QString::fromStdString(name.getUTF8Value());
    }
    return QString();
}

using SpecNames = QHash<QPair<int, int>, QString>;

// Names the embedded file streams of every file specification in `object`
// and the direct objects inside it.
void NoteSpecs(QPDFObjectHandle object, SpecNames &names, int depth)
{
    if (depth > kMaxSpecDepth)
        return;
    if (object.isStream())
        object = object.getDict();
    if (object.isDictionary()) {
        QPDFObjectHandle files = object.getKey("/EF");
        if (files.isDictionary()) {
            const QString name = SpecName(object);
            for (const char *key : {"/UF", "/F"}) {
                QPDFObjectHandle file = files.getKey(key);
                if (file.isStream() && !name.isEmpty())
                    names.insert({file.getObjectID(), file.getGeneration()}, name);
            }
        }
        for (auto &item : object.ditems()) {
            if (!item.second.isIndirect())
                NoteSpecs(item.second, names, depth + 1);
        }
    } else if (object.isArray()) {
        for (auto item : object.aitems()) {
            if (!item.isIndirect())
                NoteSpecs(item, names, depth + 1);
        }
    }
}

bool IsStructure(QPDFObjectHandle stream)
{
    QPDFObjectHandle type = stream.getDict().getKey("/Type");
    return type.isNameAndEquals("/XRef") || type.isNameAndEquals("/ObjStm");
}

} // namespace

PdfContainer::PdfContainer(ContainerBytes bytes) : m_bytes(std::move(bytes)) {}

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
        SpecNames names;
        for (QPDFObjectHandle &object : objects)
            NoteSpecs(object, names, 0);
        for (QPDFObjectHandle &object : objects) {
            if (!object.isStream() || IsStructure(object))
                continue;
            const QPair<int, int> id{object.getObjectID(), object.getGeneration()};
            ContainerMember member;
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

bool PdfContainer::stream(const ContainerMember &member, int64_t maxSize, MemberByteSink &sink)
{
    const auto cap = outputCap(member, maxSize);
    if (!cap || !m_pdf || member.index < 0 || member.index >= m_streams.size())
        return false;
    const ObjectId id = m_streams[member.index];
    CappedSink capped(sink, *cap);
    SinkPipeline pipeline(capped);
    bool decoded = false;
    try {
        QPDFObjectHandle object = m_pdf->getObjectByID(id.number, id.generation);
        decoded = object.pipeStreamData(&pipeline, nullptr, 0, qpdf_dl_specialized, true);
    } catch (const std::exception &error) {
        setError(QStringLiteral("qpdf cannot decode it (%1)").arg(QString::fromUtf8(error.what())));
        return false;
    }
    if (capped.over()) {
        setError(QStringLiteral("the stream decodes to more than the limit of %1 bytes").arg(*cap));
        return false;
    }
    if (!decoded && !pipeline.stopped()) {
        setError(QStringLiteral("qpdf cannot decode the stream"));
        return false;
    }
    return true;
}

std::optional<QByteArray> PdfContainer::unpack(const ContainerMember &member, int64_t maxSize)
{
    m_lastUnpackedAt.reset();
    std::optional<QByteArray> bytes = CollectStream(*this, member, maxSize);
    if (bytes)
        m_lastUnpackedAt = storedAt(m_streams[member.index], *bytes);
    return bytes;
}

std::optional<int64_t> PdfContainer::storedAt(const ObjectId &id, const QByteArray &bytes)
{
    try {
        QPDFObjectHandle object = m_pdf->getObjectByID(id.number, id.generation);
        QPDFObjectHandle filter = object.getDict().getKey("/Filter");
        const bool filtered = !filter.isNull() && !(filter.isArray() && filter.getArrayNItems() == 0);
        // qpdf notes a stream's data where it parsed the stream.
        const int64_t at = object.getParsedOffset();
        if (bytes.isEmpty() || m_pdf->isEncrypted() || filtered || at < 0)
            return std::nullopt;
        ArchivePart part;
        if (!m_bytes.openPart(part))
            return std::nullopt;
        QByteArray stored(bytes.size(), Qt::Uninitialized);
        const PartRead read = part.readAt(at, stored.data(), stored.size());
        if (!read.ok() || read.count != stored.size() || stored != bytes)
            return std::nullopt;
        return at;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace torvane
