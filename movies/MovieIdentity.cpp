#include "movies/MovieIdentity.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>

namespace torvane {

namespace {

// libcrypto's digests (already ours for the AIR SDK's cipher): its SHA-256
// uses the processor's SHA instructions, many times faster than Qt's own,
// and a listing digests every movie it finds.
QByteArray HexDigest(const EVP_MD *type, ByteView bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), static_cast<size_t>(bytes.size()), digest, &length, type, nullptr) != 1)
        return {};
    return QByteArray(reinterpret_cast<const char *>(digest), static_cast<qsizetype>(length)).toHex();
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
    MovieIdentity identity;
    identity.sha256 = HexDigest(EVP_sha256(), bytes);
    identity.sha1 = HexDigest(EVP_sha1(), bytes);
    identity.md5 = HexDigest(EVP_md5(), bytes);
    identity.crc32 = QByteArray::number(Crc32(bytes), 16).rightJustified(8, '0');
    identity.body_sha256 = HexDigest(EVP_sha256(), body);
    return identity;
}

} // namespace torvane
