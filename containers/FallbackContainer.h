#pragma once
// A container read in process, with 7-Zip behind it: a member the
// in-process reader fails on (a codec or filter it does not know, data it
// takes for damaged) is asked of 7-Zip, which is opened once for the whole
// container on the first such failure and then unpacks what fails in it.

#include "containers/Container.h"
#include "containers/ContainerBytes.h"
#include "containers/ContainerFormat.h"

#include <QHash>

#include <memory>

namespace torvane {

class SevenZipContainer;

class FallbackContainer final : public Container {
public:
    // Lists `first`'s members as its own; `bytes` are the same container's,
    // for 7-Zip.
    FallbackContainer(std::unique_ptr<Container> first, ContainerFormat format, ContainerBytes bytes);
    ~FallbackContainer() override;

    QString backendName() const override { return m_first->backendName(); }
    // The same, in pieces; a sink handed part of the member by the first
    // reader starts again for 7-Zip.
    bool stream(const ContainerMember &member, int64_t maxSize, MemberByteSink &sink) override;
    std::optional<int64_t> lastUnpackedAt() const override { return m_lastUnpackedAt; }
    std::optional<int64_t> storedAt(const ContainerMember &member) override { return m_first->storedAt(member); }

protected:
    std::optional<QByteArray> unpackWhole(const ContainerMember &member, int64_t maxSize) override;

private:
    // 7-Zip's member of the same name and occurrence; nothing when 7-Zip
    // cannot open the container or does not list it.
    const ContainerMember *secondFor(const ContainerMember &member);

    std::unique_ptr<Container> m_first;
    ContainerFormat m_format;
    ContainerBytes m_bytes;
    std::unique_ptr<SevenZipContainer> m_second;
    bool m_triedSecond = false;
    // Each name's members in 7-Zip's listing, in order.
    QHash<QString, QList<qsizetype>> m_secondByName;
    std::optional<int64_t> m_lastUnpackedAt;
};

} // namespace torvane
