#pragma once
// Builds SWF movies for tests and the demo: plain, zlib or LZMA, any
// version, frame rectangle (with a chosen bit count), frame rate bytes and
// frame count, and any tags, including the few a player needs to draw a
// filled rectangle.

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace torvane::test {

struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

// A rectangle in twips; `bits` is the bit count per coordinate, or -1 for
// the fewest that hold all four values.
struct TwipsRect {
    int32_t x_min = 0;
    int32_t x_max = 0;
    int32_t y_min = 0;
    int32_t y_max = 0;
    int bits = -1;
};

// SWF tag codes used by the writer and the tests.
enum SwfTag : uint16_t {
    kTagEnd = 0,
    kTagShowFrame = 1,
    kTagDefineShape = 2,
    kTagSetBackgroundColor = 9,
    kTagPlaceObject2 = 26,
    kTagDefineBinaryData = 87,
};

class SwfWriter {
public:
    SwfWriter();

    // The three signature bytes; defaults to "FWS", "CWS" once compressed,
    // "ZWS" for LZMA.
    SwfWriter &signature(const QByteArray &letters);
    SwfWriter &compressed(bool on = true);
    // LZMA instead of zlib (implies compressed), the data ending with the
    // end marker when asked.
    SwfWriter &lzma(bool endMarker = false);
    // Replaces the LZMA header's data length and dictionary size fields.
    SwfWriter &lzmaDataLength(uint32_t length);
    SwfWriter &lzmaDictionary(uint32_t size);
    SwfWriter &version(uint8_t version);
    SwfWriter &frameRect(const TwipsRect &rect);
    // The two frame-rate bytes as stored: fraction first, then whole frames.
    SwfWriter &frameRate(uint8_t fraction, uint8_t whole);
    SwfWriter &frameCount(uint16_t count);
    // Replaces the header's length field (normally 8 + the body's length).
    SwfWriter &declaredLength(uint32_t length);

    // Appends a tag; long form when `forceLong` or the body needs it.
    SwfWriter &tag(uint16_t code, const QByteArray &body, bool forceLong = false);
    // Appends raw bytes after the tags written so far.
    SwfWriter &raw(const QByteArray &bytes);
    SwfWriter &setBackgroundColor(Rgb color);
    // A DefineShape of one rectangle (twips) filled with `color`.
    SwfWriter &defineFilledRectangle(uint16_t shapeId, const TwipsRect &rect, Rgb color);
    SwfWriter &placeObject2(uint16_t shapeId, uint16_t depth);
    // A DefineBinaryData tag: the character id, 4 reserved bytes, `data`.
    SwfWriter &defineBinaryData(uint16_t id, const QByteArray &data);
    SwfWriter &showFrame();
    SwfWriter &end();

    // The uncompressed body: movie header and tags (what follows the 8-byte
    // file header once inflated).
    QByteArray body() const;
    // The whole file, the body compressed when asked.
    QByteArray bytes() const;

private:
    QByteArray m_signature;
    bool m_compressed = false;
    bool m_lzma = false;
    bool m_lzmaEndMarker = false;
    std::optional<uint32_t> m_lzmaDataLength;
    std::optional<uint32_t> m_lzmaDictionary;
    uint8_t m_version = 10;
    TwipsRect m_rect{0, 11000, 0, 8000, -1};
    uint8_t m_rateFraction = 0;
    uint8_t m_rateWhole = 24;
    uint16_t m_frameCount = 1;
    std::optional<uint32_t> m_declaredLength;
    QByteArray m_tags;
};

// A complete one-frame movie showing a rectangle of `color` on `background`.
QByteArray ColouredRectangleMovie(const TwipsRect &frame, Rgb background, Rgb color,
                                  uint8_t rate, bool compressed, uint8_t version = 10);

// The smallest playable movie: one frame shown, `frameCount` declared.
QByteArray SmallMovie(uint16_t frameCount = 1);

// One zlib stream of `data` at the default level.
QByteArray ZlibCompress(const QByteArray &data);
// Raw LZMA1 data of `data` at the default preset, behind its 5 property
// bytes; with the end marker when asked.
QByteArray LzmaCompress(const QByteArray &data, bool endMarker = false);
// The body of a compressed movie file (its bytes after the 8-byte header)
// inflated; empty when the stream is damaged or longer than `bodyLength`.
QByteArray InflateMovieBody(const QByteArray &compressedMovie, qsizetype bodyLength);

// Fewest bits that hold every one of `values` as a signed field.
int SignedBitsFor(std::initializer_list<int32_t> values);

} // namespace torvane::test
