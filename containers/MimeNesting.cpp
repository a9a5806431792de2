#include "containers/MimeNesting.h"

#include <QByteArray>

#include <array>

namespace torvane {

namespace {

constexpr int64_t kChunkBytes = 1 << 20;
constexpr std::array<QByteArrayView, 2> kNames{QByteArrayView("multipart/"), QByteArrayView("message/")};
constexpr qsizetype kCarry = 9;  // the longest name but one byte

} // namespace

std::optional<int> CountMimeNesting(const ArchivePart &part, int stopAbove)
{
    int count = 0;
    QByteArray window;  // the last bytes of the chunk before, then this chunk
    QByteArray chunk(kChunkBytes, Qt::Uninitialized);
    for (int64_t at = 0; at < part.length() && count <= stopAbove;) {
        const PartRead read = part.readAt(at, chunk.data(), std::min(kChunkBytes, part.length() - at));
        if (read.count == 0)
            return read.ok() ? std::optional<int>(count) : std::nullopt;
        at += read.count;
        const qsizetype carried = window.size();
        window.append(QByteArrayView(chunk.constData(), qsizetype(read.count)).toByteArray().toLower());
        // A name ending in the carried bytes was counted with the chunk
        // before.
        for (const QByteArrayView name : kNames) {
            for (qsizetype hit = window.indexOf(name); hit >= 0; hit = window.indexOf(name, hit + 1)) {
                if (hit + name.size() > carried)
                    ++count;
            }
        }
        window = window.right(kCarry);
    }
    return count;
}

} // namespace torvane
