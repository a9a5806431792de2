/*
 * Undoes the content encodings of an HTTP body with a chain of streaming decoders. feed() pushes a
 * piece into the first stage, whose output goes straight on to the next and at last to the sink,
 * through one 64 KiB buffer per stage, so the decoded body is never gathered here. A false travels
 * back along the same chain, whether the data is broken or the sink has enough. finish() belongs
 * after the last piece, as only then can a stage that has not ended mean missing data.
 */
#include "containers/ContentDecoding.h"

#include <brotli/decode.h>
#include <zlib.h>

#include <QByteArray>
#include <QList>

#include <functional>

namespace torvane {

namespace {

constexpr size_t kOutputPiece = 64 * 1024;

using PieceOut = std::function<bool(ByteView)>;

} // namespace

// One decoder of the chain. Each has an output buffer of its own, because a later stage runs while
// the bytes of the one before it are still being read.
class ContentDecoding::Stage {
public:
    virtual ~Stage() = default;
    // Decodes `in`, handing what comes out to `out`; false when the data
    // is broken (error says how) or `out` wants no more.
    virtual bool push(ByteView in, const PieceOut &out) = 0;
    bool ended() const { return m_ended; }
    const QString &error() const { return m_error; }

protected:
    std::vector<uint8_t> m_output = std::vector<uint8_t>(kOutputPiece);
    bool m_ended = false;
    QString m_error;
};

namespace {

// gzip, or "deflate": zlib's wrapping as the standard says, or the bare
// deflate data many servers sent instead.
class ZlibStage final : public ContentDecoding::Stage {
public:
    explicit ZlibStage(bool gzip) : m_gzip(gzip) {}
    ~ZlibStage() override
    {
        if (m_started)
            inflateEnd(&m_stream);
    }

    bool push(ByteView in, const PieceOut &out) override
    {
        // Bytes after the end of the stream are dropped without an error. An empty piece must
        // return before start(), which reads the first byte.
        if (m_ended || in.size() == 0)
            return true;
        if (!m_started && !start(in))
            return false;
        m_stream.next_in = const_cast<Bytef *>(in.data());
        m_stream.avail_in = static_cast<uInt>(in.size());
        for (;;) {
            m_stream.next_out = m_output.data();
            m_stream.avail_out = static_cast<uInt>(m_output.size());
            const int result = inflate(&m_stream, Z_NO_FLUSH);
            const size_t produced = m_output.size() - m_stream.avail_out;
            if (produced > 0 && !out(ByteView(m_output.data(), static_cast<int64_t>(produced))))
                return false;
            if (result == Z_STREAM_END) {
                m_ended = true;
                return true;
            }
            // Z_BUF_ERROR only means that no progress was possible. It comes up when the round
            // before filled the buffer exactly and had used up the input.
            if (result != Z_OK && result != Z_BUF_ERROR) {
                m_error = QStringLiteral("its %1 data is broken (%2)")
                              .arg(m_gzip ? QStringLiteral("gzip") : QStringLiteral("deflate"),
                                   QString::fromUtf8(m_stream.msg ? m_stream.msg : "no reason given"));
                return false;
            }
            // Room left over means the input is used up; a full buffer may hide more. A piece that
            // decodes to 130 KiB takes rounds of 64, 64 and 2.
            if (m_stream.avail_out != 0)
                return true;
        }
    }

private:
    bool start(ByteView in)
    {
        int windowBits = 15 + 16;
        if (!m_gzip) {
            // A zlib header: deflate with a window of at most 32 KiB, and a
            // check that makes the first two bytes a multiple of 31.
            const uint8_t method = in.data()[0];
            const auto flags = in.u8(1);
            const bool wrapped = (method & 0x0F) == 8 && (method >> 4) <= 7 && flags
                                 && ((method << 8) | *flags) % 31 == 0;
            // 15 makes zlib expect its own header, -15 bare deflate data. The bytes 0x78 0x9C
            // count as a header: the low four bits are 8, the high four 7, and 0x789C = 30876 = 31
            // * 996.
            windowBits = wrapped ? 15 : -15;
        }
        if (inflateInit2(&m_stream, windowBits) != Z_OK) {
            m_error = QStringLiteral("zlib cannot start");
            return false;
        }
        m_started = true;
        return true;
    }

    bool m_gzip;
    bool m_started = false;
    z_stream m_stream{};
};

class BrotliStage final : public ContentDecoding::Stage {
public:
    BrotliStage() : m_state(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr)) {}
    ~BrotliStage() override { BrotliDecoderDestroyInstance(m_state); }

    bool push(ByteView in, const PieceOut &out) override
    {
        if (m_ended || in.size() == 0)
            return true;
        if (!m_state) {
            m_error = QStringLiteral("Brotli's decoder cannot start");
            return false;
        }
        const uint8_t *next = in.data();
        size_t available = static_cast<size_t>(in.size());
        for (;;) {
            uint8_t *output = m_output.data();
            size_t room = m_output.size();
            const BrotliDecoderResult result =
                BrotliDecoderDecompressStream(m_state, &available, &next, &room, &output, nullptr);
            const size_t produced = m_output.size() - room;
            if (produced > 0 && !out(ByteView(m_output.data(), static_cast<int64_t>(produced))))
                return false;
            // Looked at only after the output was handed on, so bytes decoded before an error
            // still reach the next stage.
            switch (result) {
            case BROTLI_DECODER_RESULT_SUCCESS:
                m_ended = true;
                return true;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
                return true;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
                // Leaves the switch, not the loop: the next round offers the whole buffer again,
                // with `next` and `available` where the decoder left them.
                break;
            case BROTLI_DECODER_RESULT_ERROR:
                m_error = QStringLiteral("its Brotli data is broken (%1)")
                              .arg(QString::fromUtf8(BrotliDecoderErrorString(BrotliDecoderGetErrorCode(m_state))));
                return false;
            }
        }
    }

private:
    BrotliDecoderState *m_state;
};

} // namespace

ContentDecoding::ContentDecoding(QByteArrayView contentEncoding)
{
    const QList<QByteArray> names = contentEncoding.toByteArray().toLower().split(',');
    // Goes from the back, so "deflate, gzip" puts the gzip stage before the deflate one.
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        const QByteArray coding = name->trimmed();
        if (coding == "gzip" || coding == "x-gzip")
            m_stages.push_back(std::make_unique<ZlibStage>(true));
        else if (coding == "deflate")
            m_stages.push_back(std::make_unique<ZlibStage>(false));
        else if (coding == "br")
            m_stages.push_back(std::make_unique<BrotliStage>());
        else if (!coding.isEmpty() && coding != "identity") {
            m_known = false;
            m_error = QStringLiteral("its content encoding \"%1\" is not one we read").arg(QString::fromUtf8(coding));
        }
    }
}

ContentDecoding::~ContentDecoding() = default;

bool ContentDecoding::feed(ByteView piece, MemberByteSink &sink)
{
    if (!m_known)
        return false;
    // The number after the last stage stands for the sink, so with no stages a piece goes there
    // untouched.
    std::function<bool(size_t, ByteView)> deliver = [&](size_t stage, ByteView bytes) {
        if (stage == m_stages.size()) {
            m_stopped = !sink.take(bytes);
            return !m_stopped;
        }
        return m_stages[stage]->push(bytes, [&](ByteView out) { return deliver(stage + 1, out); });
    };
    if (deliver(0, piece))
        return true;
    // When the sink stopped, no stage has an error and only stopped() tells why. When a later
    // stage fails, those before it return false with no error of their own, so the text found is
    // the failing stage's.
    for (const auto &stage : m_stages) {
        if (!stage->error().isEmpty() && m_error.isEmpty())
            m_error = stage->error();
    }
    return false;
}

// A stage that never got a byte has not ended either, so an empty body under gzip fails here.
bool ContentDecoding::finish()
{
    for (const auto &stage : m_stages) {
        if (!stage->ended()) {
            m_error = QStringLiteral("its compressed data stops before its end");
            return false;
        }
    }
    return m_known;
}

} // namespace torvane
