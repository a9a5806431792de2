/*
 * Encrypts movies and data into packed forms that carry what is needed to open them, apart from a
 * key given by the caller. The two Harman writers hash a short byte sum with LineHash, build the
 * IV from the result and hand the padded data to AesCbc. MochiCryptPayload and XorPayload mask
 * bytes in place instead. Random keys and padding come from RandomBytes, so equal seeds repeat
 * them.
 */
#include "support/PackerWriters.h"

#include "support/SwfWriter.h"

#include <openssl/evp.h>

#include <array>
#include <random>
#include <string>

namespace torvane::test {

namespace {

const std::string kLine = "Adobe AIR SDK (c) 2021 HARMAN Internation Industries Incorporated";

// Reads four bytes as a little-endian number, the reverse of Le32. The caller must see to it that
// `at` + 3 is inside the array.
uint32_t Word(const QByteArray &bytes, qsizetype at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

QByteArray Le32(uint32_t value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(value >> (8 * i));
    return bytes;
}

// Java's String.hashCode of the line turned round, as the SDK computes it.
uint32_t LineHash(uint32_t sum)
{
    // The line has 65 characters, so a sum of 70 turns it by 5: the text starts " AIR SDK" and
    // ends "Adobe EncryptSWF 70".
    const size_t turn = sum % kLine.size();
    std::string text = kLine.substr(turn);
    text += kLine.substr(0, turn);
    text += " EncryptSWF ";
    text += std::to_string(sum);
    // Unsigned arithmetic wraps at 32 bits, which gives the same bits as Java's int.
    uint32_t h = 0;
    for (unsigned char c : text)
        h = 31 * h + c;
    return h;
}

QByteArray AesCbc(const QByteArray &key, const QByteArray &iv, const QByteArray &plain)
{
    EVP_CIPHER_CTX *context = EVP_CIPHER_CTX_new();
    const EVP_CIPHER *cipher = key.size() == 32 ? EVP_aes_256_cbc() : EVP_aes_128_cbc();
    EVP_EncryptInit_ex(context, cipher, nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                       reinterpret_cast<const unsigned char *>(iv.constData()));
    // Without padding the input must be a multiple of 16 bytes. EncryptUpdate then writes all of
    // it, and no final call is needed.
    EVP_CIPHER_CTX_set_padding(context, 0);
    QByteArray out(plain.size(), '\0');
    int written = 0;
    EVP_EncryptUpdate(context, reinterpret_cast<unsigned char *>(out.data()), &written,
                      reinterpret_cast<const unsigned char *>(plain.constData()), int(plain.size()));
    EVP_CIPHER_CTX_free(context);
    return out;
}

qsizetype Padded(qsizetype length)
{
    // 0 stays 0, 1 becomes 32 and 33 becomes 64.
    return (length + 31) / 32 * 32;
}

} // namespace

QByteArray RandomBytes(qsizetype length, uint32_t seed)
{
    std::mt19937 generator(seed);
    QByteArray bytes(length, '\0');
    for (char &b : bytes)
        b = char(generator() & 0xFF);
    return bytes;
}

QByteArray HarmanEncryptedMovie(const QByteArray &movie, uint32_t seed)
{
    QByteArray header = movie.left(8);
    // The sum and the IV use the header as it was, before its first letter changes, so a reader
    // must restore that letter first.
    uint32_t sum = 0;
    for (char c : header)
        sum += static_cast<uint8_t>(c);
    const uint32_t hash = LineHash(sum);
    const QByteArray body = movie.mid(8);
    const QByteArray lengthField = Le32(uint32_t(body.size()) ^ hash);

    // 8 + 4 + 4 bytes make the 16 of an AES block, so `movie` needs its full 8-byte header.
    QByteArray iv = header + lengthField + Le32(hash);
    for (int i = 0; i < 16; ++i)
        iv[i] = char(iv[i] ^ kLine[i]);
    const QByteArray key = RandomBytes(32, seed);
    QByteArray padded = body + RandomBytes(Padded(body.size()) - body.size(), seed + 1);
    QByteArray obscured;
    // The key's words are moved by the hash in turn, the first down, the second up, modulo 2^32. A
    // reader undoes this with the opposite signs.
    for (int i = 0; i < 32; i += 4)
        obscured += Le32((i / 4) % 2 ? Word(key, i) + hash : Word(key, i) - hash);

    QByteArray out = header;
    out[0] = char(out[0] + 32);
    return out + lengthField + AesCbc(key, iv, padded) + obscured;
}

QByteArray HarmanBlob(const QByteArray &data, const QByteArray &customKey, uint32_t seed)
{
    // The 28 bytes are cut into 4 for the hash, 4 and 4 for the masks, and 16 for the key.
    const QByteArray random = RandomBytes(28, seed);
    const QByteArray hashBytes = random.mid(0, 4);
    const uint32_t random1 = Word(random, 4);
    const QByteArray random2 = random.mid(8, 4);
    QByteArray key = random.mid(12, 16);
    // Four words and the stored key take 32 bytes, so this is the size of the whole result. As
    // `hashBytes` is stored only XORed with it, a reader gets them back from the blob's length.
    const qsizetype total = 32 + Padded(data.size());

    uint32_t sum = 0;
    for (char c : hashBytes)
        sum += static_cast<uint8_t>(c);
    const uint32_t lineHash = LineHash(sum);
    const uint32_t mixed = Word(hashBytes, 0) + lineHash;
    const QByteArray iv = Le32(lineHash) + hashBytes + Le32(random1 ^ mixed) + Le32(Word(random2, 0) ^ mixed);

    QByteArray aesKey = key;
    if (!customKey.isEmpty()) {
        // A custom key is repeated or cut to 16 bytes: "abc" becomes "abcabcabcabcabca". The
        // random key is stored all the same.
        for (int i = 0; i < 16; ++i)
            aesKey[i] = customKey[i % customKey.size()];
    }
    const QByteArray padded = data + RandomBytes(Padded(data.size()) - data.size(), seed + 1);
    QByteArray stored = key;
    for (int i = 0; i < 16; ++i) {
        // Key bytes 0-3 and 8-11 are raised by `random2`, the others lowered, each modulo 256.
        const int sign = (i / 4) % 2 == 0 ? 1 : -1;
        stored[i] = char(static_cast<uint8_t>(key[i]) + sign * static_cast<uint8_t>(random2[i % 4]));
    }
    return Le32(uint32_t(total) ^ Word(hashBytes, 0)) + Le32(uint32_t(data.size()) ^ random1) + Le32(random1)
           + random2 + stored + AesCbc(aesKey, iv, padded);
}

QByteArray MochiCryptPayload(const QByteArray &movie, int keyLength)
{
    QByteArray stream = ZlibCompress(movie);
    // The key bytes at the end stay readable: a stream of 1000 bytes with a 32-byte key is covered
    // for 968, one of 200000 for 131072. The stream must be longer than the key.
    const qsizetype covered = std::min<qsizetype>(stream.size() - keyLength, qsizetype{1} << 17);
    std::array<uint8_t, 256> s{};
    for (int i = 0; i < 256; ++i)
        s[i] = uint8_t(i);
    const qsizetype keyAt = stream.size() - keyLength;
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + static_cast<uint8_t>(stream[keyAt + i % keyLength])) & 255;
        std::swap(s[i], s[j]);
    }
    for (qsizetype k = 0, i = 0, j = 0; k < covered; ++k) {
        i = (i + 1) & 255;
        j = (j + s[i]) & 255;
        std::swap(s[i], s[j]);
        stream[k] = char(stream[k] ^ s[(s[i] + s[j]) & 255]);
    }
    return stream;
}

QByteArray XorPayload(const QByteArray &movie, const QByteArray &key)
{
    QByteArray out = movie;
    // `key` must not be empty, since its size is the divisor. A second pass with the same key
    // restores the movie.
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = char(out[i] ^ key[i % key.size()]);
    return out;
}

} // namespace torvane::test
