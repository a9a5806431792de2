// Writes the demo projector to the path given.

#include "DemoProjector.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: torvane-make-demo OUTPUT\n");
        return 2;
    }
    // Decodes the argument as a file name in the local encoding; the messages print the original
    // bytes.
    const QString path = QFile::decodeName(argv[1]);
    const QByteArray projector = torvane::test::DemoProjector();
    // An existing folder counts as success, and a bare file name resolves to the current
    // directory.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        std::fprintf(stderr, "torvane-make-demo: cannot create the folder of %s\n", argv[1]);
        return 1;
    }
    QFile file(path);
    // QFile buffers writes, so a full disk may show only at the flush; without it the program
    // could return 0 for an incomplete file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(projector) != projector.size() || !file.flush()) {
        std::fprintf(stderr, "torvane-make-demo: cannot write %s: %s\n", argv[1],
                     qUtf8Printable(file.errorString()));
        return 1;
    }
    return 0;
}
