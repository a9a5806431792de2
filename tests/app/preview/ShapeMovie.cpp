/*
 * Turns pixel measures into twips, 20 to a pixel, and chains them through SwfWriter, which defines
 * shape 1 before placing it.
 */
#include "ShapeMovie.h"

#include "support/SwfWriter.h"

namespace torvane::test {

QByteArray ShapeMovie(QSize stage, QRect shape, QColor fill)
{
    const TwipsRect frame{0, stage.width() * 20, 0, stage.height() * 20, -1};
    // Adds width to left because QRect::right() is one pixel short: left 10, width 5 gives 200 to
    // 300.
    const TwipsRect rectangle{shape.left() * 20, (shape.left() + shape.width()) * 20,
                              shape.top() * 20, (shape.top() + shape.height()) * 20, -1};
    const Rgb colour{static_cast<uint8_t>(fill.red()), static_cast<uint8_t>(fill.green()),
                     static_cast<uint8_t>(fill.blue())};
    return SwfWriter()
        .version(8)
        .frameRect(frame)
        .frameRate(0, 12)
        .frameCount(1)
        .defineFilledRectangle(1, rectangle, colour)
        .placeObject2(1, 1)
        .showFrame()
        .end()
        .bytes();
}

} // namespace torvane::test
