// Writes the demo projector: a program-like prefix with three movies
// appended (two plain, one compressed), each showing a coloured rectangle
// in a frame of its own size and rate.

#include "ProjectorWriter.h"
#include "SwfWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

using namespace torvane::test;

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: torvane-make-demo OUTPUT\n");
        return 2;
    }
    const QString path = QFile::decodeName(argv[1]);
    const QByteArray projector =
        ProjectorWriter()
            .prefix(FakeProgramBytes(64 * 1024, 7))
            .movie(ColouredRectangleMovie({0, 550 * 20, 0, 400 * 20, -1}, {255, 255, 255},
                                          {220, 30, 30}, 24, false))
            .movie(ColouredRectangleMovie({0, 320 * 20, 0, 240 * 20, -1}, {20, 20, 60},
                                          {40, 200, 90}, 12, false, 8))
            .movie(ColouredRectangleMovie({0, 800 * 20, 0, 600 * 20, -1}, {250, 240, 200},
                                          {30, 80, 220}, 30, true))
            .bytes();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        std::fprintf(stderr, "torvane-make-demo: cannot create the folder of %s\n", argv[1]);
        return 1;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(projector) != projector.size() || !file.flush()) {
        std::fprintf(stderr, "torvane-make-demo: cannot write %s: %s\n", argv[1],
                     qUtf8Printable(file.errorString()));
        return 1;
    }
    return 0;
}
