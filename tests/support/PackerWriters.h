#pragma once
// Packs movies the way the AIR SDK and loader packers do, for tests: each
// written from the scheme's description, apart from the code that opens
// them, so that a fault on either side shows.

#include <QByteArray>

#include <cstdint>

namespace torvane::test {

// The AIR SDK's encrypted movie: `movie` (a whole SWF file) with the
// signature's first letter in lower case, the body AES-256-CBC encrypted
// under a key drawn from `seed`.
QByteArray HarmanEncryptedMovie(const QByteArray &movie, uint32_t seed = 1);

// Binary data encrypted for System.decryptBlob, with its embedded key, or
// with `customKey` (a string of the app's code) when one is given.
QByteArray HarmanBlob(const QByteArray &data, const QByteArray &customKey = {}, uint32_t seed = 1);

// A MochiCrypt payload of `movie`: zlib, then RC4 keyed by the stream's
// last `keyLength` bytes (16 or 32) over at most its first 128 KiB.
QByteArray MochiCryptPayload(const QByteArray &movie, int keyLength);

// `movie` XORed with `key` repeated.
QByteArray XorPayload(const QByteArray &movie, const QByteArray &key);

// `length` bytes of a seeded generator: data no scheme should open.
QByteArray RandomBytes(qsizetype length, uint32_t seed);

} // namespace torvane::test
