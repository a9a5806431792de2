#pragma once
// How a movie was hidden from plain sight, when it was: the schemes that
// the AIR SDK and loader packers use, each opened by a decoder of its own.

namespace torvane {

enum class PackingScheme : unsigned char {
    None,
    Harman,      // the AIR SDK's encrypted movie ("fWS", "cWS", "zWS")
    HarmanBlob,  // binary data encrypted for System.decryptBlob
    MochiCrypt,  // RC4 over the start of a zlib stream, keyed by its end
    Xor,         // a short key repeated over the whole movie
};

// The name listings use: "harman", "harman-blob", "mochicrypt", "xor";
// nullptr for None.
const char *PackingSchemeName(PackingScheme scheme);

} // namespace torvane
