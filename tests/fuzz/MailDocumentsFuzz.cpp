// Arbitrary bytes as a mail, a mailbox, an RTF document or a PowerPoint
// document stream: the checks at the start, and one back end (chosen by
// TORVANE_FUZZ_BACK_END, one target each) opened on the bytes in memory
// with every member read to its end.

#include "containers/ContainerBytes.h"
#include "containers/ContainerFinder.h"
#include "containers/MboxContainer.h"
#include "containers/MimeContainer.h"
#include "containers/PowerPointContainer.h"
#include "containers/RtfContainer.h"

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace torvane;

namespace {

constexpr int64_t kMaxMember = 1 << 20;

class Counting final : public MemberByteSink {
public:
    bool take(ByteView piece) override
    {
        for (int64_t i = 0; i < piece.size(); ++i)
            sum += piece.data()[i];
        return true;
    }
    unsigned sum = 0;
};

template <class Back>
void ReadAll(const QByteArray &bytes)
{
    Back container(ContainerBytes::InMemory(bytes, 0, bytes.size()));
    if (!container.open())
        return;
    Counting sink;
    for (const ContainerMember &member : container.members()) {
        if (container.stream(member, kMaxMember, sink) && member.size >= 0 && member.size > kMaxMember)
            __builtin_trap();  // a member over the cap is never read
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const ContainerSpot &spot : FindContainers(ByteView(QByteArrayView(bytes)))) {
        if (spot.offset < 0 || spot.length < 0 || spot.offset + spot.length > bytes.size())
            __builtin_trap();
    }
    ReadAll<TORVANE_FUZZ_BACK_END>(bytes);
    return 0;
}
