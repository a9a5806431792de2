// Arbitrary bytes as a RAR archive: the block-header catalogue, then every
// member unpacked by libarchive within its declared (capped) size, in order
// and the first once more out of order. Neither the decoder helper nor the
// out-of-process unpacker is started from here: libarchive runs in this
// process, under an allocation cap like the helper's address-space limit.

#include "containers/ArchivePart.h"
#include "containers/RarArchive.h"
#include "containers/RarCatalogue.h"
#include "containers/RarLibarchive.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

using namespace torvane;

namespace {
// Enough for any member a small input can describe honestly, and small
// enough that a lying header costs little per run.
constexpr int64_t kFuzzMemberCap = int64_t{1} << 20;
constexpr int kMembersTried = 16;
} // namespace

// libarchive's RAR decoder trusts some sizes in the compressed stream (a
// filter's static data, for one) and allocates them whole. In the window it
// runs in the helper process, whose address-space limit makes such an
// allocation fail; here AddressSanitizer refuses any single allocation above
// the largest one a valid archive needs (a 256 MiB PPMd model) instead.
extern "C" const char *__asan_default_options()
{
    return "allocator_may_return_null=1:max_allocation_size_mb=288";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    ArchivePart part;
    part.openBytes(bytes.data(), static_cast<int64_t>(bytes.size()));

    RarCatalogue catalogue;
    if (!ReadRarCatalogue(part, catalogue))
        __builtin_trap();  // bytes in memory give no read error
    for (const RarMember &member : catalogue.members) {
        if (member.dataOffset < 0 || member.packedSize < 0 || member.unpackedSize < 0)
            __builtin_trap();
        if (member.dataOffset > part.length())
            __builtin_trap();  // a member starting past the archive is never listed
    }

    LibarchiveRarReader reader(part);
    const int count = std::min<int>(static_cast<int>(catalogue.members.size()), kMembersTried);
    for (int i = 0; i < count; ++i) {
        const RarMember &member = catalogue.members[i];
        const auto content = reader.unpack(member.index, std::min(member.unpackedSize, kFuzzMemberCap));
        if (content) {
            if (content->size() > member.unpackedSize)
                __builtin_trap();
            RarCrc32(*content);
        }
    }
    if (count > 1)
        reader.unpack(catalogue.members[0].index, std::min(catalogue.members[0].unpackedSize, kFuzzMemberCap));

    // Bytes our catalogue lists nothing in still go to libarchive, whose own
    // header walk may see entries there. (Only then: each reopen costs
    // libarchive a fresh window, which would halve the runs.)
    if (catalogue.members.isEmpty()) {
        for (int i = 0; i < kMembersTried; ++i) {
            if (!reader.unpack(i, kFuzzMemberCap))
                break;
        }
    }
    return 0;
}
