#include "support/HeaderBombs.h"

#include "support/ByteWriting.h"

#include <QCryptographicHash>

#include <algorithm>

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

// Packs a header piece by piece with raw LZMA, keeping its size and CRC,
// so that a header of millions of entries never lies whole in memory (the
// test's own peak is what a child it starts inherits as its high-water
// mark).
class LzmaPacker {
public:
    LzmaPacker()
    {
        lzma_options_lzma options{};
        lzma_lzma_preset(&options, 1);
        // The stream declares a larger dictionary than it used: any
        // decoder reads it the same.
        options.dict_size = 1 << 20;
        const lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
        m_ok = lzma_raw_encoder(&m_stream, filters) == LZMA_OK;
    }
    ~LzmaPacker() { lzma_end(&m_stream); }
    LzmaPacker(const LzmaPacker &) = delete;
    LzmaPacker &operator=(const LzmaPacker &) = delete;

    void add(QByteArrayView bytes)
    {
        const auto *data = reinterpret_cast<const uint8_t *>(bytes.data());
        m_crc = lzma_crc32(data, size_t(bytes.size()), m_crc);
        m_size += uint64_t(bytes.size());
        m_stream.next_in = data;
        m_stream.avail_in = size_t(bytes.size());
        while (m_ok && m_stream.avail_in > 0)
            m_ok = code(LZMA_RUN) == LZMA_OK;
    }
    // The packed bytes, or nothing when the encoder failed.
    QByteArray finish()
    {
        lzma_ret done = LZMA_OK;
        while (m_ok && done == LZMA_OK)
            done = code(LZMA_FINISH);
        return m_ok && done == LZMA_STREAM_END ? m_packed : QByteArray();
    }
    uint32_t crc() const { return m_crc; }
    uint64_t size() const { return m_size; }

private:
    lzma_ret code(lzma_action action)
    {
        uint8_t out[65536];
        m_stream.next_out = out;
        m_stream.avail_out = sizeof out;
        const lzma_ret result = lzma_code(&m_stream, action);
        m_packed.append(reinterpret_cast<const char *>(out), qsizetype(sizeof out - m_stream.avail_out));
        return result;
    }

    lzma_stream m_stream = LZMA_STREAM_INIT;
    bool m_ok = false;
    QByteArray m_packed;
    uint32_t m_crc = 0;
    uint64_t m_size = 0;
};

} // namespace

QByteArray WriteEmptyFilesSevenZip(int files)
{
    const QByteArray empty = AllSet(files);
    LzmaPacker header;
    header.add(QByteArray("\x01\x05", 2) + Number(uint64_t(files)));  // header, files
    header.add('\x0E' + Number(uint64_t(empty.size())) + empty);  // no stream of their own
    header.add('\x0F' + Number(uint64_t(empty.size())) + empty);  // empty files, not folders
    header.add('\x11' + Number(1 + uint64_t(files) * 4) + QByteArray(1, '\0'));  // names, not external
    constexpr int kNamesAtOnce = 1 << 18;
    QByteArray names;
    for (int i = 0; i < kNamesAtOnce; ++i)
        names.append("a\0\0\0", 4);
    for (int left = files; left > 0; left -= kNamesAtOnce)
        header.add(QByteArrayView(names).first(qsizetype(std::min(left, kNamesAtOnce)) * 4));
    header.add(QByteArray("\x00\x00", 2));

    constexpr uint32_t kDictionary = 1 << 24;
    const QByteArray packed = header.finish();
    // The header that says where the packed one lies and how it unpacks.
    QByteArray encoded("\x17\x06", 2);
    encoded += Number(0) + Number(1) + '\x09' + Number(uint64_t(packed.size())) + '\0';
    encoded += QByteArray("\x07\x0B", 2) + Number(1) + '\0';
    encoded += Number(1) + QByteArray("\x23\x03\x01\x01", 4) + Number(5);
    encoded += static_cast<char>((2 * 5 + 0) * 9 + 3) + Le32(kDictionary);  // pb 2, lp 0, lc 3
    encoded += '\x0C' + Number(header.size());
    encoded += QByteArray("\x0A\x01", 2) + Le32(header.crc()) + QByteArray("\x00\x00", 2);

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
