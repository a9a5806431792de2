#pragma once
// What tells one movie from another whatever file holds it: digests of its
// exact bytes, and of its uncompressed body, which plain, zlib and LZMA
// copies of one movie share.

#include "common/ByteView.h"

#include <QByteArray>

#include <cstdint>

namespace torvane {

struct MovieIdentity {
    // Lowercase hex; empty until computed.
    QByteArray sha256;
    QByteArray sha1;
    QByteArray md5;
    QByteArray crc32;        // 8 digits
    QByteArray body_sha256;  // of everything after the 8-byte file header, uncompressed
    bool known() const { return !sha256.isEmpty(); }
};

// `bytes` is the movie as it is copied out; `body` its uncompressed body.
MovieIdentity IdentifyMovie(ByteView bytes, ByteView body);

} // namespace torvane
