// Arbitrary bytes where packed movies hide: as the binary data of a loader
// (every opener in turn, then whatever they yield judged and searched),
// and straight to each opener, an AIR SDK movie header put before them.

#include "discovery/SourceScan.h"
#include "movies/HarmanBlob.h"
#include "movies/HarmanMovie.h"
#include "movies/MochiCrypt.h"
#include "movies/XorKey.h"
#include "tests/fuzz/TouchingSink.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace torvane;

namespace {

void Append16(std::vector<uint8_t> &out, unsigned value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Append32(std::vector<uint8_t> &out, uint32_t value)
{
    Append16(out, value & 0xFFFF);
    Append16(out, value >> 16);
}

// A plain loader: a frame of one-bit coordinates (-1 to 0), a DoABC naming loadBytes, the payload in
// a DefineBinaryData tag, an End tag.
std::vector<uint8_t> Loader(const uint8_t *data, size_t size)
{
    std::vector<uint8_t> out{'F', 'W', 'S', 10, 0, 0, 0, 0, 0x0D, 0x00, 0x00, 0x18, 0x01, 0x00};
    const char code[] = "loadBytes";
    Append16(out, 82u << 6 | (sizeof code - 1));
    out.insert(out.end(), code, code + sizeof code - 1);
    Append16(out, 87u << 6 | 0x3F);
    Append32(out, static_cast<uint32_t>(size + 6));
    Append16(out, 1);
    Append32(out, 0);
    out.insert(out.end(), data, data + size);
    Append16(out, 0);
    const auto length = static_cast<uint32_t>(out.size());
    for (int i = 0; i < 4; ++i)
        out[4 + i] = static_cast<uint8_t>(length >> (8 * i));
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::vector<uint8_t> loader = Loader(data, size);
    fuzz::TouchingSink sink;
    ScanMoviesInBytes(loader.data(), loader.data() + loader.size(), static_cast<int64_t>(loader.size()), sink);

    const std::vector<uint8_t> bytes(data, data + size);
    const auto length = static_cast<int64_t>(bytes.size());
    constexpr int64_t kCapacity = int64_t{1} << 22;
    std::vector<uint8_t> opened;
    OpenHarmanBlob(bytes.data(), length, {"key", "another key"}, kCapacity, opened);
    int64_t produced = 0;
    OpenMochiCrypt(bytes.data(), length, kMochiKeyShort, kCapacity, opened, produced);
    for (const XorKey &key : XorKeyCandidates(bytes.data(), length))
        XorWithKey(bytes.data(), length, key, opened);

    std::vector<uint8_t> encrypted{'c', 'W', 'S', 10};
    encrypted.insert(encrypted.end(), bytes.begin(), bytes.end());
    HarmanMovieExtent(encrypted.data(), static_cast<int64_t>(encrypted.size()));
    OpenHarmanMovie(encrypted.data(), static_cast<int64_t>(encrypted.size()), kCapacity, opened);
    return 0;
}
