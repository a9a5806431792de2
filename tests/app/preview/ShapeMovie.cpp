#include "ShapeMovie.h"

#include <QtEndian>

#include <cstdint>
#include <utility>

namespace torvane::test {
namespace {

class BitWriter {
public:
    void bits(std::uint32_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            if (m_nBit == 0)
                m_bytes.push_back(char(0));
            if ((value >> i) & 1u)
                m_bytes.back() = static_cast<char>(m_bytes.back() | (0x80 >> m_nBit));
            m_nBit = (m_nBit + 1) % 8;
        }
    }
    void signedBits(std::int32_t value, int count) { bits(static_cast<std::uint32_t>(value), count); }
    void align() { m_nBit = 0; }
    void u8(int value) { align(); m_bytes.push_back(static_cast<char>(value)); }
    void u16(int value) { u8(value & 0xFF); u8((value >> 8) & 0xFF); }
    void rgb(QColor c) { u8(c.red()); u8(c.green()); u8(c.blue()); }
    // A RECT with fixed 16-bit fields, large enough for any test stage.
    void rect(int xMin, int xMax, int yMin, int yMax)
    {
        align();
        bits(16, 5);
        for (int v : {xMin, xMax, yMin, yMax})
            signedBits(v, 16);
        align();
    }
    QByteArray take() { return std::exchange(m_bytes, QByteArray()); }

private:
    QByteArray m_bytes;
    int m_nBit = 0;
};

QByteArray tag(int code, const QByteArray &body)
{
    BitWriter w;
    if (body.size() < 0x3F) {
        w.u16((code << 6) | static_cast<int>(body.size()));
        return w.take() + body;
    }
    w.u16((code << 6) | 0x3F);
    QByteArray header = w.take();
    char length[4];
    qToLittleEndian(static_cast<std::uint32_t>(body.size()), length);
    return header + QByteArray(length, 4) + body;
}

QByteArray defineRectangle(int id, QRect r, QColor fill)
{
    const int left = r.left() * 20, top = r.top() * 20;
    const int width = r.width() * 20, height = r.height() * 20;
    BitWriter w;
    w.u16(id);
    w.rect(left, left + width, top, top + height);
    w.u8(1);     // one fill style
    w.u8(0x00);  // solid
    w.rgb(fill);
    w.u8(0);     // no line styles
    w.bits(1, 4); // fill style index bits
    w.bits(0, 4); // line style index bits
    // Move to the top-left corner with fill style 1 on the right-hand side.
    w.bits(0, 1);
    w.bits(0b00101, 5);
    w.bits(17, 5);
    w.signedBits(left, 17);
    w.signedBits(top, 17);
    w.bits(1, 1);
    // Four straight edges, each a general line with 15+2 bit deltas.
    const int deltas[4][2] = {{width, 0}, {0, height}, {-width, 0}, {0, -height}};
    for (const auto &d : deltas) {
        w.bits(0b11, 2);
        w.bits(15, 4);
        w.bits(1, 1);
        w.signedBits(d[0], 17);
        w.signedBits(d[1], 17);
    }
    w.bits(0, 6); // end of shape
    return tag(2, w.take());
}

} // namespace

QByteArray ShapeMovie(QSize stage, QRect shape, QColor fill)
{
    BitWriter w;
    w.rect(0, stage.width() * 20, 0, stage.height() * 20);
    w.u16(12 << 8); // 12 frames per second
    w.u16(1);       // one frame
    QByteArray body = w.take();

    body += defineRectangle(1, shape, fill);
    BitWriter place;
    place.u8(0x02); // has character
    place.u16(1);   // depth
    place.u16(1);   // character id
    body += tag(26, place.take()); // PlaceObject2
    body += tag(1, QByteArray());  // ShowFrame
    body += tag(0, QByteArray());  // End

    BitWriter header;
    header.u8('F');
    header.u8('W');
    header.u8('S');
    header.u8(8);
    QByteArray out = header.take();
    char length[4];
    qToLittleEndian(static_cast<std::uint32_t>(8 + body.size()), length);
    return out + QByteArray(length, 4) + body;
}

} // namespace torvane::test
