#include "containers/CollectedMember.h"

namespace torvane {

namespace {

class Collector final : public MemberByteSink {
public:
    bool take(ByteView piece) override
    {
        bytes.append(reinterpret_cast<const char *>(piece.data()), qsizetype(piece.size()));
        return true;
    }
    QByteArray bytes;
};

} // namespace

std::optional<QByteArray> CollectMember(Container &container, const ContainerMember &member, int64_t maxSize)
{
    Collector collector;
    if (!container.stream(member, maxSize, collector))
        return std::nullopt;
    return std::move(collector.bytes);
}

} // namespace torvane
