// Arbitrary bytes as a RAR 5 archive: the walk over its block headers that
// finds encrypted members must end, naming only members it walked past.

#include "containers/ArchivePart.h"
#include "containers/Rar5Encryption.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace torvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    constexpr int kMembers = 64;
    const std::vector<uint8_t> bytes(data, data + size);
    ArchivePart part;
    part.openBytes(bytes.data(), static_cast<int64_t>(bytes.size()));
    for (const int member : Rar5EncryptedMembers(part, part.length(), kMembers)) {
        if (member < 0 || member >= kMembers)
            __builtin_trap();
    }
    return 0;
}
