// torvane-rar-unpack PATH OFFSET INDEX SIZE
//
// Writes member INDEX of the RAR archive that starts OFFSET bytes into PATH
// to standard output, decoded by libarchive, and exits 0; exits 1 when
// libarchive fails on it or it yields more than SIZE bytes. The window runs
// this under an address-space and time limit, so a decoder that a hostile
// archive drives into a huge allocation or a long loop hurts only this
// process.

#include "containers/ArchivePart.h"
#include "containers/RarLibarchive.h"

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <cstdio>

#include <unistd.h>

namespace {

bool ParseCount(const char *text, qint64 &value)
{
    bool ok = false;
    value = QByteArray(text).toLongLong(&ok);
    return ok && value >= 0;
}

bool WriteAll(const QByteArray &bytes)
{
    const char *next = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, next, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        next += n;
        left -= n;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qint64 offset = 0, index = 0, size = 0;
    if (argc != 5 || !ParseCount(argv[2], offset) || !ParseCount(argv[3], index) ||
        !ParseCount(argv[4], size) || index > INT32_MAX) {
        std::fputs("usage: torvane-rar-unpack PATH OFFSET INDEX SIZE\n", stderr);
        return 2;
    }
    torvane::ArchivePart part;
    if (!part.open(QString::fromLocal8Bit(argv[1]), offset))
        return 1;
    torvane::LibarchiveRarReader reader(part);
    const std::optional<QByteArray> content = reader.unpack(static_cast<int>(index), size);
    if (!content) {
        std::fprintf(stderr, "%s\n", reader.lastError().toLocal8Bit().constData());
        return 1;
    }
    return WriteAll(*content) ? 0 : 1;
}
