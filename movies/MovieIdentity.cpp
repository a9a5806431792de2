#include "movies/MovieIdentity.h"

#include <QCryptographicHash>

#include <zlib.h>

#include <algorithm>

namespace torvane {

namespace {

QByteArray Hex(const QByteArray &digest)
{
    return digest.toHex();
}

// zlib's crc32 takes a 32-bit length: a movie may be longer.
uint32_t Crc32(ByteView bytes)
{
    uLong crc = ::crc32(0L, Z_NULL, 0);
    const uint8_t *data = bytes.data();
    for (int64_t left = bytes.size(); left > 0;) {
        const auto piece = static_cast<uInt>(std::min<int64_t>(left, int64_t{1} << 30));
        crc = ::crc32(crc, data, piece);
        data += piece;
        left -= piece;
    }
    return static_cast<uint32_t>(crc);
}

} // namespace

MovieIdentity IdentifyMovie(ByteView bytes, ByteView body)
{
    const QByteArrayView whole(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    QCryptographicHash sha256(QCryptographicHash::Sha256);
    QCryptographicHash sha1(QCryptographicHash::Sha1);
    QCryptographicHash md5(QCryptographicHash::Md5);
    sha256.addData(whole);
    sha1.addData(whole);
    md5.addData(whole);
    MovieIdentity identity;
    identity.sha256 = Hex(sha256.result());
    identity.sha1 = Hex(sha1.result());
    identity.md5 = Hex(md5.result());
    identity.crc32 = QByteArray::number(Crc32(bytes), 16).rightJustified(8, '0');
    identity.body_sha256 = Hex(QCryptographicHash::hash(
        QByteArrayView(reinterpret_cast<const char *>(body.data()), body.size()), QCryptographicHash::Sha256));
    return identity;
}

} // namespace torvane
