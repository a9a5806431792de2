#pragma once
// Browser cache entries as each browser lays them out, and HTTP bodies
// encoded as servers send them: the test data of the cache back ends.

#include <QByteArray>

#include <cstdint>

namespace torvane::test {

// A body as a server sends it under Content-Encoding gzip, deflate (zlib's
// wrapping), bare deflate (what many servers sent as deflate) or br.
QByteArray GzipBody(const QByteArray &body);
QByteArray ZlibBody(const QByteArray &body);
QByteArray RawDeflateBody(const QByteArray &body);
QByteArray BrotliBody(const QByteArray &body);

// A Firefox cache2 entry: the body, the metadata's hash and one hash per
// 256 KiB chunk, the header of `version` (1 lacks the flags), the key with
// its NUL, the elements ("response-head" among them), the metadata's
// offset. `responseHead` lines end in CR LF.
QByteArray FirefoxCacheEntry(const QByteArray &key, const QByteArray &body, const QByteArray &responseHead,
                             uint32_t version = 3);

// A response head as Chromium's caches store it: the pickled response
// info, its raw header lines NUL-ended behind its lengths and times.
QByteArray PickledResponseHead(const QByteArray &responseHead);

// A Chromium simple cache `_0` file: header, key, body, end record,
// response head (its raw header lines, NUL-ended, behind a pickle's
// lengths and times), the key's SHA-256 when `keySha256`, end record.
QByteArray ChromiumSimpleCacheEntry(const QByteArray &key, const QByteArray &body, const QByteArray &responseHead,
                                    bool keySha256 = true);

} // namespace torvane::test
