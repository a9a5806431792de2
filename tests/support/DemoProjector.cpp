/*
 * Chains a filler program and three movies into one projector, from fixed arguments only.
 */
#include "DemoProjector.h"

#include "ProjectorWriter.h"
#include "SwfWriter.h"

namespace torvane::test {

QByteArray DemoProjector()
{
    // Frame edges are in twips, 20 to a pixel, so the first movie's 550 pixels are 11000.
    return ProjectorWriter()
        .prefix(FakeProgramBytes(64 * 1024, 7))
        .movie(ColouredRectangleMovie({0, 550 * 20, 0, 400 * 20, -1}, {255, 255, 255}, {220, 30, 30}, 24,
                                      false))
        .movie(ColouredRectangleMovie({0, 320 * 20, 0, 240 * 20, -1}, {20, 20, 60}, {40, 200, 90}, 12,
                                      false, 8))
        .movie(ColouredRectangleMovie({0, 800 * 20, 0, 600 * 20, -1}, {250, 240, 200}, {30, 80, 220}, 30,
                                      true))
        .bytes();
}

} // namespace torvane::test
