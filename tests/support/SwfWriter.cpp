/*
 * Builds an SWF movie in memory through chained calls. Setters for header fields can come in any
 * order, but tags are encoded at once into one shared buffer and so keep the order of the calls.
 * body() puts the movie header in front of those tags, and bytes() adds the file header and
 * compresses the body when asked. Neither changes the writer, and neither adds an end tag, so the
 * caller has to call end().
 */
#include "SwfWriter.h"

#include "support/ByteWriting.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace torvane::test {

namespace {

// Packs bit fields most significant bit first, as the SWF format does.
class BitWriter {
public:
    // Writes the low `n` bits of `value`. With `n` 0 nothing is written; above 32 the shift would
    // be undefined.
    void unsignedBits(uint32_t value, int n)
    {
        for (int i = n - 1; i >= 0; --i)
            bit((value >> i) & 1u);
    }
    // The cast keeps the two's complement pattern, of which the low `n` bits are written: -3 in 3
    // bits becomes 101.
    void signedBits(int32_t value, int n) { unsignedBits(static_cast<uint32_t>(value), n); }
    // Pads the last byte with zero bits.
    QByteArray bytes() const
    {
        QByteArray out;
        for (size_t i = 0; i < m_bits.size(); i += 8) {
            unsigned byte = 0;
            // Positions past the last bit count as 0, so the five bits 10110 give the byte 0xB0.
            for (size_t j = 0; j < 8; ++j)
                byte = (byte << 1) | (i + j < m_bits.size() ? m_bits[i + j] : 0u);
            out.append(static_cast<char>(byte));
        }
        return out;
    }

private:
    void bit(uint32_t b) { m_bits.push_back(b); }
    std::vector<uint32_t> m_bits;
};

// A 5-bit width, then the four coordinates in that width. The default frame needs 15 bits because
// of 11000, which makes 5 + 4 * 15 = 65 bits, padded to 9 bytes. A chosen width must be at most
// 31, and one that is too small cuts off the high bits of the coordinates.
QByteArray RectBytes(const TwipsRect &r)
{
    const int bits = r.bits >= 0 ? r.bits : SignedBitsFor({r.x_min, r.x_max, r.y_min, r.y_max});
    BitWriter w;
    w.unsignedBits(static_cast<uint32_t>(bits), 5);
    for (int32_t v : {r.x_min, r.x_max, r.y_min, r.y_max})
        w.signedBits(v, bits);
    return w.bytes();
}

void AppendRgb(QByteArray &out, Rgb c)
{
    out.append(static_cast<char>(c.red));
    out.append(static_cast<char>(c.green));
    out.append(static_cast<char>(c.blue));
}

// A straight edge: only a horizontal or only a vertical move.
void StraightEdge(BitWriter &w, int32_t dx, int32_t dy)
{
    const bool vertical = dx == 0;
    const int32_t delta = vertical ? dy : dx;
    // The width is stored less 2 in 4 bits, so it has to lie between 2 and 17. A move of 100 twips
    // needs 8 bits and stores 6; an edge longer than 65535 twips does not fit.
    const int bits = std::max(SignedBitsFor({delta}), 2);
    w.unsignedBits(1, 1);  // edge record
    w.unsignedBits(1, 1);  // straight
    w.unsignedBits(static_cast<uint32_t>(bits - 2), 4);
    w.unsignedBits(0, 1);  // not a general line
    w.unsignedBits(vertical ? 1 : 0, 1);
    w.signedBits(delta, bits);
}

} // namespace

// Zero needs no bits, so a list of zeros gives 0. Other values get the smallest two's complement
// width, sign bit included: 5 needs 4 bits, -4 needs 3. The limits are computed in 64 bits so that
// the comparison still holds for large widths.
int SignedBitsFor(std::initializer_list<int32_t> values)
{
    int bits = 0;
    for (int32_t v : values) {
        int n = 1;
        while (n < 32 && (v < -(int64_t{1} << (n - 1)) || v >= (int64_t{1} << (n - 1))))
            ++n;
        if (v != 0)
            bits = std::max(bits, n);
    }
    return bits;
}

SwfWriter::SwfWriter() = default;

SwfWriter &SwfWriter::signature(const QByteArray &letters)
{
    m_signature = letters.left(3);
    return *this;
}

SwfWriter &SwfWriter::compressed(bool on)
{
    m_compressed = on;
    return *this;
}

SwfWriter &SwfWriter::lzma(bool endMarker)
{
    m_compressed = true;
    m_lzma = true;
    m_lzmaEndMarker = endMarker;
    return *this;
}

SwfWriter &SwfWriter::lzmaDataLength(uint32_t length)
{
    m_lzmaDataLength = length;
    return *this;
}

SwfWriter &SwfWriter::lzmaDictionary(uint32_t size)
{
    m_lzmaDictionary = size;
    return *this;
}

SwfWriter &SwfWriter::version(uint8_t version)
{
    m_version = version;
    return *this;
}

SwfWriter &SwfWriter::frameRect(const TwipsRect &rect)
{
    m_rect = rect;
    return *this;
}

SwfWriter &SwfWriter::frameRate(uint8_t fraction, uint8_t whole)
{
    m_rateFraction = fraction;
    m_rateWhole = whole;
    return *this;
}

SwfWriter &SwfWriter::frameCount(uint16_t count)
{
    m_frameCount = count;
    return *this;
}

SwfWriter &SwfWriter::declaredLength(uint32_t length)
{
    m_declaredLength = length;
    return *this;
}

SwfWriter &SwfWriter::tag(uint16_t code, const QByteArray &body, bool forceLong)
{
    const auto length = static_cast<uint32_t>(body.size());
    // The low 6 bits of the tag word hold the length, and 0x3F there means that a 32-bit length
    // follows, so 62 bytes is the longest short body. Tag 9 with 3 bytes is stored as 0x0243. The
    // code shares the 16-bit word and has to fit in 10 bits.
    if (forceLong || length >= 0x3F) {
        AppendLe16(m_tags, (uint32_t{code} << 6) | 0x3Fu);
        AppendLe32(m_tags, length);
    } else {
        AppendLe16(m_tags, (uint32_t{code} << 6) | length);
    }
    m_tags.append(body);
    return *this;
}

SwfWriter &SwfWriter::raw(const QByteArray &bytes)
{
    m_tags.append(bytes);
    return *this;
}

SwfWriter &SwfWriter::setBackgroundColor(Rgb color)
{
    QByteArray body;
    AppendRgb(body, color);
    return tag(kTagSetBackgroundColor, body);
}

SwfWriter &SwfWriter::defineFilledRectangle(uint16_t shapeId, const TwipsRect &rect, Rgb color)
{
    QByteArray body;
    AppendLe16(body, shapeId);
    body.append(RectBytes(rect));
    body.append('\x01');  // one fill style
    body.append('\x00');  // solid
    AppendRgb(body, color);
    body.append('\x00');  // no line styles

    // The shape's records are not byte-aligned, so they all go through one BitWriter and are
    // padded only once, at the end.
    BitWriter w;
    w.unsignedBits(1, 4);  // fill style index bits
    w.unsignedBits(0, 4);  // line style index bits
    // Style change: pick fill style 1 and move to the top-left corner.
    const int moveBits = std::max(SignedBitsFor({rect.x_min, rect.y_min}), 1);
    w.unsignedBits(0, 1);   // non-edge record
    w.unsignedBits(0, 1);   // no new styles
    w.unsignedBits(0, 1);   // no line style
    w.unsignedBits(1, 1);   // fill style 1
    w.unsignedBits(0, 1);   // no fill style 0
    w.unsignedBits(1, 1);   // move to
    // The values come in the reverse order of their flags: first the move, then the fill style
    // index, which takes the one bit declared above.
    w.unsignedBits(static_cast<uint32_t>(moveBits), 5);
    w.signedBits(rect.x_min, moveBits);
    w.signedBits(rect.y_min, moveBits);
    w.unsignedBits(1, 1);  // fill style 1 index
    const int32_t width = rect.x_max - rect.x_min;
    const int32_t height = rect.y_max - rect.y_min;
    // Edges are relative moves: right, down, left and up. Their sum is zero, so the outline closes
    // at the corner where it began.
    StraightEdge(w, width, 0);
    StraightEdge(w, 0, height);
    StraightEdge(w, -width, 0);
    StraightEdge(w, 0, -height);
    w.unsignedBits(0, 6);  // end of shape
    body.append(w.bytes());
    return tag(kTagDefineShape, body);
}

SwfWriter &SwfWriter::placeObject2(uint16_t shapeId, uint16_t depth)
{
    QByteArray body;
    body.append('\x06');  // has character, has matrix
    AppendLe16(body, depth);
    AppendLe16(body, shapeId);
    body.append('\x00');  // identity matrix: no scale, no rotation, 0 translate bits
    return tag(kTagPlaceObject2, body);
}

SwfWriter &SwfWriter::defineBinaryData(uint16_t id, const QByteArray &data)
{
    QByteArray body;
    AppendLe16(body, id);
    AppendLe32(body, 0);  // reserved
    body.append(data);
    // With the long form forced, `data` starts 12 bytes after the start of the tag whatever its
    // size: 6 bytes of tag header, 2 of id and 4 reserved.
    return tag(kTagDefineBinaryData, body, true);
}

SwfWriter &SwfWriter::showFrame()
{
    return tag(kTagShowFrame, {});
}

SwfWriter &SwfWriter::end()
{
    return tag(kTagEnd, {});
}

QByteArray SwfWriter::body() const
{
    QByteArray out = RectBytes(m_rect);
    out.append(static_cast<char>(m_rateFraction));
    out.append(static_cast<char>(m_rateWhole));
    AppendLe16(out, m_frameCount);
    out.append(m_tags);
    return out;
}

QByteArray SwfWriter::bytes() const
{
    const QByteArray plainBody = body();
    const char *defaultSignature = m_lzma ? "ZWS" : m_compressed ? "CWS" : "FWS";
    QByteArray out = m_signature.isEmpty() ? QByteArray(defaultSignature) : m_signature;
    out.append(static_cast<char>(m_version));
    // The length counts the uncompressed file, header included, even when the body is compressed.
    // SmallMovie has 9 + 4 + 2 + 2 = 17 body bytes and stores 25.
    AppendLe32(out, m_declaredLength.value_or(static_cast<uint32_t>(8 + plainBody.size())));
    if (!m_compressed)
        return out + plainBody;
    if (!m_lzma)
        return out + ZlibCompress(plainBody);
    QByteArray packed = LzmaCompress(plainBody, m_lzmaEndMarker);
    // This tests whether a size was given, so 0 can be written too. Only the 4 dictionary bytes
    // after the first property byte change; the data were encoded with the preset's dictionary.
    if (m_lzmaDictionary) {
        QByteArray size;
        AppendLe32(size, *m_lzmaDictionary);
        packed.replace(1, 4, size);
    }
    // The length leaves out the 5 property bytes, although it stands in front of them.
    AppendLe32(out, m_lzmaDataLength.value_or(static_cast<uint32_t>(packed.size() - 5)));
    return out + packed;
}

QByteArray SmallMovie(uint16_t frameCount)
{
    return SwfWriter().frameCount(frameCount).showFrame().end().bytes();
}

QByteArray ZlibCompress(const QByteArray &data)
{
    // `capacity` goes in as the worst-case size and comes back as the real one, which the
    // truncation below relies on.
    uLongf capacity = compressBound(static_cast<uLong>(data.size()));
    QByteArray packed(static_cast<qsizetype>(capacity), '\0');
    if (compress2(reinterpret_cast<Bytef *>(packed.data()), &capacity,
                  reinterpret_cast<const Bytef *>(data.constData()), static_cast<uLong>(data.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib compress2 failed");
    packed.truncate(static_cast<qsizetype>(capacity));
    return packed;
}

QByteArray LzmaCompress(const QByteArray &data, bool endMarker)
{
    lzma_options_lzma options;
    if (lzma_lzma_preset(&options, LZMA_PRESET_DEFAULT))
        throw std::runtime_error("lzma preset failed");
    options.ext_flags = endMarker ? LZMA_LZMA1EXT_ALLOW_EOPM : 0;
    // The LZMA1EXT filter is the one that reads ext_flags, and so lets the caller choose whether
    // an end marker is written.
    lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    uint8_t properties[5];
    if (lzma_properties_encode(filters, properties) != LZMA_OK)
        throw std::runtime_error("lzma properties failed");
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&stream, filters) != LZMA_OK)
        throw std::runtime_error("lzma encoder failed");
    QByteArray out(reinterpret_cast<const char *>(properties), 5);
    const qsizetype start = out.size();
    // The data are encoded in a single call, so the buffer must hold the whole result: 1000 input
    // bytes get room for 5596. If it were too small, the call would not return LZMA_STREAM_END and
    // the function would throw.
    out.resize(start + data.size() + data.size() / 2 + 4096);
    stream.next_in = reinterpret_cast<const uint8_t *>(data.constData());
    stream.avail_in = static_cast<size_t>(data.size());
    stream.next_out = reinterpret_cast<uint8_t *>(out.data()) + start;
    stream.avail_out = static_cast<size_t>(out.size() - start);
    const lzma_ret rc = lzma_code(&stream, LZMA_FINISH);
    const size_t written = stream.total_out;
    // Freed before the result is checked, so the encoder does not leak when the check throws.
    lzma_end(&stream);
    if (rc != LZMA_STREAM_END)
        throw std::runtime_error("lzma encoding failed");
    out.truncate(start + static_cast<qsizetype>(written));
    return out;
}

QByteArray InflateMovieBody(const QByteArray &compressedMovie, qsizetype bodyLength)
{
    QByteArray out(bodyLength, '\0');
    uLongf size = static_cast<uLongf>(bodyLength);
    const QByteArray stream = compressedMovie.mid(8);
    if (uncompress(reinterpret_cast<Bytef *>(out.data()), &size,
                   reinterpret_cast<const Bytef *>(stream.constData()),
                   static_cast<uLong>(stream.size())) != Z_OK)
        return {};
    out.truncate(static_cast<qsizetype>(size));
    return out;
}

QByteArray ColouredRectangleMovie(const TwipsRect &frame, Rgb background, Rgb color,
                                  uint8_t rate, bool compressed, uint8_t version)
{
    const int32_t w = frame.x_max - frame.x_min;
    const int32_t h = frame.y_max - frame.y_min;
    // The rectangle is inset by a quarter on each side: a frame from 0 to 11000 gives 2750 to
    // 8250. The -1 leaves the bit width to RectBytes.
    const TwipsRect shape{frame.x_min + w / 4, frame.x_max - w / 4, frame.y_min + h / 4,
                          frame.y_max - h / 4, -1};
    return SwfWriter()
        .compressed(compressed)
        .version(version)
        .frameRect(frame)
        .frameRate(0, rate)
        .frameCount(1)
        .setBackgroundColor(background)
        .defineFilledRectangle(1, shape, color)
        .placeObject2(1, 1)
        .showFrame()
        .end()
        .bytes();
}

} // namespace torvane::test
