#include "support/HeaderBombs.h"

#include "support/ByteWriting.h"

#include <QCryptographicHash>

#include <lzma.h>
#include <zlib.h>

namespace torvane::test {

namespace {

// 7-Zip's variable-length number: the count of leading one bits in the
// first byte says how many bytes follow.
QByteArray Number(uint64_t value)
{
    for (int extra = 0; extra < 8; ++extra) {
        if (value < (uint64_t{1} << (7 * (extra + 1)))) {
            const auto high = static_cast<uint8_t>(value >> (8 * extra));
            QByteArray out(1, static_cast<char>(static_cast<uint8_t>(0xFF00 >> extra) | high));
            for (int i = 0; i < extra; ++i)
                out.append(static_cast<char>(value >> (8 * i)));
            return out;
        }
    }
    return QByteArray(1, '\xFF') + Le64(value);
}

QByteArray AllSet(int bits)
{
    QByteArray vector(bits / 8, '\xFF');
    if (bits % 8)
        vector.append(static_cast<char>(0xFF00 >> (bits % 8)));
    return vector;
}

QByteArray PackLzma(const QByteArray &plain, uint32_t dictionary)
{
    lzma_options_lzma options{};
    lzma_lzma_preset(&options, 6);
    options.dict_size = dictionary;
    const lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&stream, filters) != LZMA_OK)
        return {};
    QByteArray packed(static_cast<qsizetype>(plain.size() / 4 + 65536), '\0');
    stream.next_in = reinterpret_cast<const uint8_t *>(plain.constData());
    stream.avail_in = static_cast<size_t>(plain.size());
    stream.next_out = reinterpret_cast<uint8_t *>(packed.data());
    stream.avail_out = static_cast<size_t>(packed.size());
    const lzma_ret done = lzma_code(&stream, LZMA_FINISH);
    packed.resize(static_cast<qsizetype>(stream.total_out));
    lzma_end(&stream);
    return done == LZMA_STREAM_END ? packed : QByteArray();
}

} // namespace

QByteArray WriteEmptyFilesSevenZip(int files)
{
    const QByteArray empty = AllSet(files);
    QByteArray names(1, '\0');  // not external
    for (int i = 0; i < files; ++i)
        names.append("a\0\0\0", 4);
    QByteArray header("\x01\x05", 2);  // header, files
    header += Number(uint64_t(files));
    header += '\x0E' + Number(uint64_t(empty.size())) + empty;  // no stream of their own
    header += '\x0F' + Number(uint64_t(empty.size())) + empty;  // empty files, not folders
    header += '\x11' + Number(uint64_t(names.size())) + names;
    header += QByteArray("\x00\x00", 2);

    constexpr uint32_t kDictionary = 1 << 24;
    const QByteArray packed = PackLzma(header, kDictionary);
    // The header that says where the packed one lies and how it unpacks.
    QByteArray encoded("\x17\x06", 2);
    encoded += Number(0) + Number(1) + '\x09' + Number(uint64_t(packed.size())) + '\0';
    encoded += QByteArray("\x07\x0B", 2) + Number(1) + '\0';
    encoded += Number(1) + QByteArray("\x23\x03\x01\x01", 4) + Number(5);
    encoded += static_cast<char>((2 * 5 + 0) * 9 + 3) + Le32(kDictionary);  // pb 2, lp 0, lc 3
    encoded += '\x0C' + Number(uint64_t(header.size()));
    encoded += QByteArray("\x0A\x01", 2) + Le32(Crc32(header)) + QByteArray("\x00\x00", 2);

    QByteArray start = Le64(uint64_t(packed.size())) + Le64(uint64_t(encoded.size())) + Le32(Crc32(encoded));
    return QByteArray("7z\xBC\xAF\x27\x1C\x00\x04", 8) + Le32(Crc32(start)) + start + packed + encoded;
}

QByteArray WriteRepeatedFilesXar(int files)
{
    QByteArray toc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xar>\n<toc>\n"
                     "<checksum style=\"sha1\"><offset>0</offset><size>20</size></checksum>\n";
    for (int i = 0; i < files; ++i)
        toc += "<file id=\"1\"><name>a</name><type>file</type></file>\n";
    toc += "</toc>\n</xar>\n";
    uLongf size = compressBound(static_cast<uLong>(toc.size()));
    QByteArray packed(static_cast<qsizetype>(size), '\0');
    compress2(reinterpret_cast<Bytef *>(packed.data()), &size, reinterpret_cast<const Bytef *>(toc.constData()),
              static_cast<uLong>(toc.size()), Z_BEST_COMPRESSION);
    packed.resize(static_cast<qsizetype>(size));

    QByteArray header("xar!\x00\x1C\x00\x01", 8);  // magic, header size 28, version 1
    for (const uint64_t length : {uint64_t(packed.size()), uint64_t(toc.size())}) {
        for (int shift = 56; shift >= 0; shift -= 8)
            header.append(static_cast<char>(length >> shift));
    }
    header.append("\x00\x00\x00\x01", 4);  // SHA-1 checksums
    return header + packed + QCryptographicHash::hash(packed, QCryptographicHash::Sha1);
}

} // namespace torvane::test
