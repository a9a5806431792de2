/*
 * Turns a packing scheme into its fixed listing name; None leaves the switch for the nullptr, so
 * callers must test before using it as text.
 */
#include "movies/PackingScheme.h"

namespace torvane {

const char *PackingSchemeName(PackingScheme scheme)
{
    switch (scheme) {
    case PackingScheme::Harman:
        return "harman";
    case PackingScheme::HarmanBlob:
        return "harman-blob";
    case PackingScheme::MochiCrypt:
        return "mochicrypt";
    case PackingScheme::Xor:
        return "xor";
    case PackingScheme::None:
        break;
    }
    return nullptr;
}

} // namespace torvane
