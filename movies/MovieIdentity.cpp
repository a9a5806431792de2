#include "movies/MovieIdentity.h"

#include <QCryptographicHash>

#include <openssl/evp.h>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <system_error>
#include <thread>

namespace torvane {

namespace {

// The digests on one thread are taken together piece by piece, each piece
// read once from memory while it is still in the cache for the others.
constexpr int64_t kPiece = int64_t{256} << 10;
// From this size on, the digests are split over two threads.
constexpr int64_t kSplitAt = int64_t{1} << 20;

template <class Take>
void ForEachPiece(ByteView bytes, Take take)
{
    for (int64_t at = 0; at < bytes.size(); at += kPiece)
        take(bytes.data() + at, std::min(kPiece, bytes.size() - at));
}

// zlib's crc32 takes a 32-bit length: pieces keep under it.
uint32_t Crc32Update(uint32_t crc, const uint8_t *data, int64_t n)
{
    return static_cast<uint32_t>(::crc32(crc, data, static_cast<uInt>(n)));
}

struct DigestFree {
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};

// One digest, by libcrypto (its code for this processor runs several times
// as fast as Qt's portable one), or by Qt where libcrypto does not offer it.
class Digest {
public:
    Digest(const char *name, QCryptographicHash::Algorithm fallback)
    {
        const EVP_MD *md = Fetched(name);
        m_context.reset(md ? EVP_MD_CTX_new() : nullptr);
        if (m_context && EVP_DigestInit_ex(m_context.get(), md, nullptr) != 1)
            m_context.reset();
        if (!m_context)
            m_qt = std::make_unique<QCryptographicHash>(fallback);
    }

    void add(const uint8_t *data, int64_t n)
    {
        if (m_context && EVP_DigestUpdate(m_context.get(), data, static_cast<size_t>(n)) != 1)
            m_failed = true;
        if (m_qt)
            m_qt->addData(QByteArrayView(reinterpret_cast<const char *>(data), n));
    }

    // Lowercase hex; empty when libcrypto failed midway.
    QByteArray hex()
    {
        if (m_qt)
            return m_qt->result().toHex();
        std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
        unsigned int size = 0;
        if (m_failed || EVP_DigestFinal_ex(m_context.get(), digest.data(), &size) != 1)
            return {};
        return QByteArray(reinterpret_cast<const char *>(digest.data()), size).toHex();
    }

private:
    // Fetched once per process: a fetch looks through the providers.
    static const EVP_MD *Fetched(const char *name)
    {
        static EVP_MD *const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
        static EVP_MD *const sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
        static EVP_MD *const md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
        const QByteArrayView wanted(name);
        return wanted == "SHA256" ? sha256 : wanted == "SHA1" ? sha1 : wanted == "MD5" ? md5 : nullptr;
    }

    std::unique_ptr<EVP_MD_CTX, DigestFree> m_context;
    std::unique_ptr<QCryptographicHash> m_qt;
    bool m_failed = false;
};

} // namespace

MovieIdentity IdentifyMovie(ByteView bytes, ByteView body)
{
    MovieIdentity identity;
    // MD5, the slowest of them, and the CRC take as long as the SHA digests
    // together: for a large movie they go to a helper thread.
    auto md5AndCrc = [&] {
        Digest md5("MD5", QCryptographicHash::Md5);
        uint32_t crc = static_cast<uint32_t>(::crc32(0L, Z_NULL, 0));
        ForEachPiece(bytes, [&](const uint8_t *piece, int64_t n) {
            md5.add(piece, n);
            crc = Crc32Update(crc, piece, n);
        });
        identity.md5 = md5.hex();
        identity.crc32 = QByteArray::number(crc, 16).rightJustified(8, '0');
    };
    // Joined on every way out, also when a digest here throws.
    std::jthread helper;
    if (bytes.size() >= kSplitAt) {
        try {
            helper = std::jthread(md5AndCrc);
        } catch (const std::system_error &) {
            // No thread to be had: all of it here, as for a small movie.
        }
    }
    if (!helper.joinable())
        md5AndCrc();
    Digest sha256("SHA256", QCryptographicHash::Sha256);
    Digest sha1("SHA1", QCryptographicHash::Sha1);
    ForEachPiece(bytes, [&](const uint8_t *piece, int64_t n) {
        sha256.add(piece, n);
        sha1.add(piece, n);
    });
    Digest bodySha256("SHA256", QCryptographicHash::Sha256);
    ForEachPiece(body, [&](const uint8_t *piece, int64_t n) { bodySha256.add(piece, n); });
    identity.sha256 = sha256.hex();
    identity.sha1 = sha1.hex();
    identity.body_sha256 = bodySha256.hex();
    // Before the return copies what the helper writes.
    if (helper.joinable())
        helper.join();
    return identity;
}

} // namespace torvane
