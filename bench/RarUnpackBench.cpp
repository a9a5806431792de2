// Time and peak memory of unpacking one large stored member from a
// self-extracting source, by libarchive (in place) and by unar (through a
// copy of the archive part). Usage: rar_unpack_bench [MiB]

#include "containers/RarArchive.h"
#include "containers/RarUnarchiver.h"
#include "support/PeakMemory.h"
#include "support/RarWriter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace torvane;
using namespace torvane::test;

namespace {

void measure(const char *label, const QString &path)
{
    // The peak only ever rises, so it is reset first; the reading after it is the baseline
    // subtracted at the end, and the printed figure is growth during this call alone.
    ResetPeakResidentSize();
    const int64_t before = PeakResidentSize();
    QElapsedTimer timer;
    // Started before the open, so the milliseconds cover opening and unpacking together.
    timer.start();
    RarArchive archive;
    if (!archive.open(path, kSfxModuleSize) || archive.members().isEmpty()) {
        std::printf("%s: cannot open\n", label);
        return;
    }
    // Only the first member is unpacked; an empty optional prints FAIL with 0 bytes.
    const std::optional<QByteArray> content = archive.unpack(archive.members().front());
    std::printf("%-24s %s %9lld bytes %6lld ms, peak RSS +%lld KiB\n", label,
                content ? "ok  " : "FAIL", content ? static_cast<long long>(content->size()) : 0LL,
                static_cast<long long>(timer.elapsed()),
                static_cast<long long>((PeakResidentSize() - before) / 1024));
}

} // namespace

int main(int argc, char **argv)
{
    const qsizetype mib = argc > 1 ? std::atoi(argv[1]) : 64;
    QTemporaryDir dir;
    // Set before any unpacking, so temporary files that follow TMPDIR land in the folder removed
    // at exit.
    qputenv("TMPDIR", dir.path().toLocal8Bit());
    const QString plainPath = dir.filePath(QStringLiteral("plain.exe"));
    const QString solidPath = dir.filePath(QStringLiteral("solid.exe"));
    {
    // The inner block frees this buffer before measuring starts. Shifting by 20 turns MiB into
    // bytes: 64 becomes 67108864.
    QByteArray data(mib << 20, '\0');
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>((i * 2654435761u) >> 13);
    for (bool solid : {false, true}) {
        RarWriterMember member;
        member.name = "big.swf";
        member.data = data;
        // The two archives differ only in this flag, which is what separates the two measured
        // ways.
        member.solid = solid;
        member.unpackVersion = 29;
        const QString &path = solid ? solidPath : plainPath;
        // Closed at the end of each pass, so its bytes are written out before measure opens the
        // path.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(MakeSelfExtractingSource(WriteStoredRar({member}, {solid, true}))) < 0)
            return 1;
    }
    }
    measure("libarchive (in place)", plainPath);
    measure("unar (solid, via copy)", solidPath);
    return 0;
}
