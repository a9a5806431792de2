// torvane-rar-unpack PATH OFFSET INDEX SIZE
//
// Writes member INDEX of the RAR archive that starts OFFSET bytes into PATH
// to standard output, decoded by libarchive, and exits 0; exits 1 when
// libarchive fails on it or it yields more than SIZE bytes. The window runs
// this under an address-space and time limit, so a decoder that a hostile
// archive drives into a huge allocation or a long loop hurts only this
// process.

#include "containers/ArchivePart.h"
#include "common/WriteAll.h"
#include "containers/RarLibarchive.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

// Writes the member to standard output as libarchive decodes it.
class StandardOutput final : public torvane::MemberByteSink {
public:
    bool take(torvane::ByteView piece) override
    {
        error = torvane::WriteAll(STDOUT_FILENO, piece.data(), static_cast<size_t>(piece.size()));
        return error == 0;
    }
    int error = 0;
};

bool ParseCount(const char *text, qint64 &value)
{
    bool ok = false;
    value = QByteArray(text).toLongLong(&ok);
    return ok && value >= 0;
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
    if (const torvane::IoResult opened = part.open(QString::fromLocal8Bit(argv[1]), offset); !opened) {
        std::fprintf(stderr, "%s: %s\n", argv[1], std::strerror(opened.error));
        return 1;
    }
    torvane::LibarchiveRarReader reader(part);
    StandardOutput out;
    if (!reader.stream(static_cast<int>(index), size, out)) {
        if (out.error != 0)
            std::fprintf(stderr, "cannot write the member: %s\n", std::strerror(out.error));
        else
            std::fprintf(stderr, "%s\n", reader.lastError().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
