#include "containers/MemberFileStream.h"

#include <QFile>

#include <algorithm>

namespace torvane {

namespace {

constexpr int64_t kPieceBytes = int64_t{1} << 20;

} // namespace

bool StreamMemberFile(const MemberFile &file, MemberByteSink &sink, QString &error)
{
    QFile read(file.path);
    if (!read.open(QIODevice::ReadOnly) || !read.seek(file.offset)) {
        error = read.errorString();
        return false;
    }
    QByteArray piece(static_cast<qsizetype>(std::clamp<int64_t>(file.length, 1, kPieceBytes)), Qt::Uninitialized);
    for (int64_t left = file.length; left > 0;) {
        const qint64 got = read.read(piece.data(), std::min<int64_t>(left, piece.size()));
        if (got <= 0) {
            error = got < 0 ? read.errorString() : QStringLiteral("the file ends early");
            return false;
        }
        left -= got;
        if (!sink.take(ByteView(reinterpret_cast<const uint8_t *>(piece.constData()), got)))
            break;
    }
    return true;
}

} // namespace torvane
