/*
 * Reads a file range through one reused buffer, so a view given to `take` holds its bytes only
 * until that call returns.
 */
#include "common/FilePieces.h"

#include <QFile>

#include <algorithm>
#include <memory>

namespace torvane {

bool ReadFilePieces(const QString &path, const ByteRange &range, const std::function<bool(ByteView)> &take,
                    QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(range.offset))
        return fail(file.errorString());
    // Sized to the range when that is shorter than a piece; the lower bound of 1 keeps an empty or
    // negative length from reaching the allocation.
    const auto piece =
        std::make_unique<uint8_t[]>(static_cast<size_t>(std::clamp<int64_t>(range.length, 1, kFilePiece)));
    for (int64_t left = range.length; left > 0;) {
        const int64_t want = std::min(kFilePiece, left);
        const qint64 got = file.read(reinterpret_cast<char *>(piece.get()), want);
        if (got != want)
            return fail(got < 0 ? file.errorString() : QStringLiteral("the file ends early"));
        left -= want;
        if (!take(ByteView(piece.get(), want)))
            break;
    }
    return true;
}

} // namespace torvane
