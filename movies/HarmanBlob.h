#pragma once
// Binary data the AIR SDK encrypted for System.decryptBlob: the total and
// the data length obscured in the first 8 bytes, two random words, a
// 16-byte AES-128 key obscured by the second of them, then the data
// AES-CBC encrypted and padded to 32 bytes. An app may pass a key of its
// own to decryptBlob instead of the embedded one; the SDK then uses that
// string's characters, repeated to 16 bytes.

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <vector>

namespace torvane {

// At most this many keys of the app's own are tried on one movie's blobs.
inline constexpr qsizetype kMostBlobKeys = 4096;

// True when `length` bytes at `data` have the layout: long enough, and
// the padded data length the header hides fits the rest exactly.
bool LooksLikeHarmanBlob(const uint8_t *data, int64_t length);

// Decrypts the blob at `data` with its embedded key, then with each of
// `keys` (the first kMostBlobKeys), and keeps the first whose plaintext
// starts as a movie does ("FWS", "CWS" or "ZWS" and a version) in
// `plain`. False, `plain` empty, when the layout does not hold, the data
// would exceed `capacity`, or no key gives a movie.
bool OpenHarmanBlob(const uint8_t *data, int64_t length, const QList<QByteArray> &keys, int64_t capacity,
                    std::vector<uint8_t> &plain);

} // namespace torvane
