#pragma once
// The demo projector that scripts/run opens: a program-like prefix with
// three movies appended (two plain, one compressed), each showing a
// coloured rectangle in a frame of its own size and rate.

#include <QByteArray>

namespace torvane::test {

QByteArray DemoProjector();

} // namespace torvane::test
