#pragma once
// A one-frame movie of one filled rectangle, which may reach beyond the
// stage: enough to see that the preview really plays, and where.

#include <QByteArray>
#include <QColor>
#include <QRect>
#include <QSize>

namespace torvane::test {

// `stage` and `shape` are in pixels; the stage starts at 0,0.
QByteArray ShapeMovie(QSize stage, QRect shape, QColor fill);

} // namespace torvane::test
