#pragma once
// Movies the AIR SDK encrypted whole: the signature's first letter in
// lower case ("fWS", "cWS", "zWS"), the 8-byte header, the body's length
// obscured in 4 bytes, the body AES-256-CBC encrypted and padded to 32
// bytes, and the 32-byte key obscured after it. The key and the IV follow
// from the header alone, so the player (and we) open it without a secret.

#include <cstdint>
#include <optional>
#include <vector>

namespace torvane {

// Bytes of the encrypted movie at `at`, judged from its first 12 bytes:
// nothing when they are not there, the signature's first letter is no
// lower-case "f", "c" or "z", or (plain) the hidden length disagrees with
// the declared one.
std::optional<int64_t> HarmanMovieExtent(const uint8_t *at, int64_t available);

// Whether the first AES block of the body (`first_block`, the 16 bytes
// after the length field) decrypted under the key stored after the body
// (`stored_key`, 32 bytes) starts as the signature's kind of movie must: a
// zlib header, or the LZMA data's length. One block tells an encrypted
// movie from chance bytes before the whole of it is read.
bool HarmanBodyStartsWell(const uint8_t *at, int64_t available, const uint8_t first_block[16],
                          const uint8_t stored_key[32]);

// Decrypts the movie at `at` into `movie`: the header with the signature's
// first letter in upper case, then the decrypted body: the file the player
// loads. False, with `movie` empty, when the layout does not hold, its
// bytes are not all there, or the movie would exceed `capacity` bytes.
bool OpenHarmanMovie(const uint8_t *at, int64_t available, int64_t capacity, std::vector<uint8_t> &movie);

} // namespace torvane
