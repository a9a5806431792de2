#include "movies/Ciphers.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <algorithm>
#include <memory>

namespace torvane {

namespace {

struct ContextFree {
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};
struct CipherFree {
    void operator()(EVP_CIPHER *cipher) const { EVP_CIPHER_free(cipher); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, ContextFree>;
using FetchedCipher = std::unique_ptr<EVP_CIPHER, CipherFree>;

// OpenSSL 3 keeps RC4 in its legacy provider only. It is loaded into a
// library context of our own, so that the rest of the process (Qt's TLS,
// for one) keeps the default choice of algorithms.
OSSL_LIB_CTX *LegacyContext()
{
    static OSSL_LIB_CTX *const context = [] {
        OSSL_LIB_CTX *made = OSSL_LIB_CTX_new();
        if (made && (!OSSL_PROVIDER_load(made, "legacy") || !OSSL_PROVIDER_load(made, "default"))) {
            OSSL_LIB_CTX_free(made);
            made = nullptr;
        }
        return made;
    }();
    return context;
}

// Runs `context` over `data` in place, in pieces an int can count.
bool UpdateInPlace(EVP_CIPHER_CTX *context, uint8_t *data, int64_t length)
{
    constexpr int64_t kPiece = int64_t{1} << 30;
    for (int64_t done = 0; done < length;) {
        const int piece = static_cast<int>(std::min(kPiece, length - done));
        int written = 0;
        if (EVP_CipherUpdate(context, data + done, &written, data + done, piece) != 1 || written != piece)
            return false;
        done += piece;
    }
    return true;
}

// One pass of a block cipher over `data` in place, without padding.
bool Run(const EVP_CIPHER *cipher, const uint8_t *key, const uint8_t *iv, bool encrypt, uint8_t *data,
         int64_t length)
{
    if (!cipher || length < 0)
        return false;
    const CipherContext context(EVP_CIPHER_CTX_new());
    if (!context || EVP_CipherInit_ex2(context.get(), cipher, key, iv, encrypt ? 1 : 0, nullptr) != 1)
        return false;
    EVP_CIPHER_CTX_set_padding(context.get(), 0);
    if (!UpdateInPlace(context.get(), data, length))
        return false;
    int tail = 0;
    uint8_t spare[32];
    return EVP_CipherFinal_ex(context.get(), spare, &tail) == 1 && tail == 0;
}

bool Aes(const uint8_t *key, int key_length, const uint8_t iv[16], bool encrypt, uint8_t *data, int64_t length)
{
    if (length % 16 != 0)
        return false;
    const EVP_CIPHER *cipher = key_length == 32 ? EVP_aes_256_cbc() : key_length == 16 ? EVP_aes_128_cbc() : nullptr;
    return Run(cipher, key, iv, encrypt, data, length);
}

} // namespace

bool AesCbcDecrypt(const uint8_t *key, int key_length, const uint8_t iv[16], uint8_t *data, int64_t length)
{
    return Aes(key, key_length, iv, false, data, length);
}

bool AesCbcEncrypt(const uint8_t *key, int key_length, const uint8_t iv[16], uint8_t *data, int64_t length)
{
    return Aes(key, key_length, iv, true, data, length);
}

bool Rc4Apply(const uint8_t *key, int key_length, uint8_t *data, int64_t length)
{
    OSSL_LIB_CTX *context = LegacyContext();
    if (!context || key_length <= 0)
        return false;
    const FetchedCipher rc4(EVP_CIPHER_fetch(context, "RC4", nullptr));
    if (!rc4)
        return false;
    const CipherContext run(EVP_CIPHER_CTX_new());
    // RC4 takes keys of any length; the length is set before the key.
    if (!run || EVP_CipherInit_ex2(run.get(), rc4.get(), nullptr, nullptr, 1, nullptr) != 1
        || EVP_CIPHER_CTX_set_key_length(run.get(), key_length) != 1
        || EVP_CipherInit_ex2(run.get(), nullptr, key, nullptr, 1, nullptr) != 1)
        return false;
    return UpdateInPlace(run.get(), data, length);
}

} // namespace torvane
