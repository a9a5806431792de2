/*
 * Builds compressed HTTP bodies and whole browser cache entries in memory. The zlib-based encoders
 * share one helper and differ only in the window bits they pass. The entry writers append fields
 * strictly in file order, big-endian for Firefox and little-endian for Chromium, and store the
 * body as given, so a compressed body has to be encoded before it is passed in. No state survives
 * between calls.
 */
#include "WebCacheWriters.h"

#include "ByteWriting.h"

#include <brotli/encode.h>
#include <zlib.h>

#include <QCryptographicHash>
#include <QList>

namespace torvane::test {

namespace {

// The sign and size of `windowBits` pick the wrapping: 15 gives a zlib header and trailer, 16 more
// gives gzip, and a negative value gives a bare stream.
QByteArray Deflated(const QByteArray &body, int windowBits)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // deflateBound needs the initialised stream, as its answer depends on the wrapping. With this
    // much room a single Z_FINISH call can write the whole stream, so no output loop is needed.
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(body.size())) + 32), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(body.constData()));
    stream.avail_in = static_cast<uInt>(body.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.truncate(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return out;
}

} // namespace

QByteArray GzipBody(const QByteArray &body)
{
    return Deflated(body, 15 + 16);
}

QByteArray ZlibBody(const QByteArray &body)
{
    return Deflated(body, 15);
}

QByteArray RawDeflateBody(const QByteArray &body)
{
    return Deflated(body, -15);
}

QByteArray BrotliBody(const QByteArray &body)
{
    // `size` goes in as the room available and comes back as the bytes written, which is what the
    // truncate below relies on.
    size_t size = BrotliEncoderMaxCompressedSize(static_cast<size_t>(body.size())) + 64;
    QByteArray out(static_cast<qsizetype>(size), '\0');
    BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                          static_cast<size_t>(body.size()), reinterpret_cast<const uint8_t *>(body.constData()),
                          &size, reinterpret_cast<uint8_t *>(out.data()));
    out.truncate(static_cast<qsizetype>(size));
    return out;
}

QByteArray FirefoxCacheEntry(const QByteArray &key, const QByteArray &body, const QByteArray &responseHead,
                             uint32_t version)
{
    constexpr qsizetype chunkSize = 256 * 1024;
    QByteArray entry = body;
    AppendBe32(entry, 0x5EED5EED);  // the metadata's hash: not checked
    // A partly filled last chunk counts too: an empty body gets no hash, 262,144 bytes get one,
    // 262,145 get two.
    for (qsizetype chunk = 0; chunk < body.size(); chunk += chunkSize)
        entry.append("\x12\x34", 2);
    // Version, fetch count, last fetched, last modified, frecency,
    // expiration, key size, flags.
    for (const uint32_t field : {version, 1u, 1600000000u, 1600000000u, 7u, 0xFFFFFFFFu,
                                 static_cast<uint32_t>(key.size())})
        AppendBe32(entry, field);
    if (version >= 2)
        AppendBe32(entry, 0);
    // The key size written above leaves out the NUL that follows here.
    entry.append(key);
    entry.append('\0');
    for (const QByteArray &element : QList<QByteArray>{"request-method", "GET", "response-head", responseHead,
                                                        "net-response-time", "42"}) {
        entry.append(element);
        entry.append('\0');
    }
    // The body starts at byte 0, so its length is also the offset at which the metadata begins,
    // hash first.
    AppendBe32(entry, static_cast<uint32_t>(body.size()));
    return entry;
}

QByteArray PickledResponseHead(const QByteArray &responseHead)
{
    // Payload size, flags, request and response times, then the headers
    // as a length-led string.
    QByteArray raw = responseHead;
    // The explicit length of 1 matters: a plain "\0" literal would count as empty and delete the
    // line ends. "A\r\nB\r\n\r\n" becomes A, NUL, B, NUL, NUL.
    raw.replace("\r\n", QByteArray("\0", 1));
    QByteArray pickle;
    AppendLe32(pickle, 3);
    AppendLe64(pickle, 13300000000000000ULL);
    AppendLe64(pickle, 13300000000000001ULL);
    AppendLe32(pickle, static_cast<uint32_t>(raw.size()));
    pickle.append(raw);
    // Pads the payload to a multiple of four before its size is taken. The fixed fields take 24
    // bytes, so 5 header bytes make 29, padded to 32; the string's own length stays 5.
    while (pickle.size() % 4 != 0)
        pickle.append('\0');
    return Le32(static_cast<uint32_t>(pickle.size())) + pickle;
}

QByteArray ChromiumSimpleCacheEntry(const QByteArray &key, const QByteArray &body, const QByteArray &responseHead,
                                    bool keySha256)
{
    constexpr uint64_t initialMagic = 0xfcfb6d1ba7725c30ULL;
    constexpr uint64_t finalMagic = 0xf4fa6f45970d41d8ULL;
    auto endRecord = [&](uint32_t flags, const QByteArray &stream) {
        QByteArray record;
        AppendLe64(record, finalMagic);
        AppendLe32(record, flags | 1u);  // the CRC is there
        AppendLe32(record, Crc32(stream));
        AppendLe32(record, static_cast<uint32_t>(stream.size()));
        AppendLe32(record, 0);  // padding to the record's 24 bytes
        return record;
    };
    QByteArray entry;
    AppendLe64(entry, initialMagic);
    AppendLe32(entry, 5);
    AppendLe32(entry, static_cast<uint32_t>(key.size()));
    AppendLe32(entry, 0x1234ABCD);  // the key's hash: not checked
    AppendLe32(entry, 0);
    entry.append(key);
    entry.append(body);
    entry.append(endRecord(0, body));
    // The second end record's CRC and size cover only this pickle. The key's SHA-256 sits between
    // the two and is announced by flag 2 alone.
    const QByteArray head = PickledResponseHead(responseHead);
    entry.append(head);
    if (keySha256)
        entry.append(QCryptographicHash::hash(key, QCryptographicHash::Sha256));
    entry.append(endRecord(keySha256 ? 2u : 0u, head));
    return entry;
}

} // namespace torvane::test
