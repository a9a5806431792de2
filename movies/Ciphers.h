#pragma once
// The two ciphers packers use, done by OpenSSL's libcrypto: AES in CBC
// mode without padding (the AIR SDK's schemes) and RC4 (MochiCrypt).

#include <cstdint>

namespace torvane {

// Decrypts `length` bytes (a multiple of 16) of AES-CBC without padding,
// with a key of 16 or 32 bytes (AES-128 or AES-256), in place. False when
// libcrypto refused.
bool AesCbcDecrypt(const uint8_t *key, int key_length, const uint8_t iv[16], uint8_t *data, int64_t length);

// The same, encrypting: what our test writers need to pack as the SDK does.
bool AesCbcEncrypt(const uint8_t *key, int key_length, const uint8_t iv[16], uint8_t *data, int64_t length);

// XORs `length` bytes with the RC4 keystream of `key`, in place (RC4 is its
// own inverse). False when libcrypto offers no RC4.
bool Rc4Apply(const uint8_t *key, int key_length, uint8_t *data, int64_t length);

} // namespace torvane
