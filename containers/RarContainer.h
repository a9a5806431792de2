#pragma once
// RAR 1.5-4.x archives behind the container interface: the RAR reader with
// its own catalogue and back ends (libarchive in process and in its helper,
// The Unarchiver).

#include "containers/Container.h"
#include "containers/ContainerBytes.h"
#include "containers/RarArchive.h"

namespace torvane {

class RarContainer final : public Container {
public:
    explicit RarContainer(ContainerBytes bytes);

    // Lists the members; false (lastError() says why) when the catalogue
    // lists none.
    bool open();

    QString backendName() const override { return QStringLiteral("RAR"); }
    bool stream(const ContainerMember &member, int64_t maxSize, MemberByteSink &sink) override;

protected:
    std::optional<QByteArray> unpackWhole(const ContainerMember &member, int64_t maxSize) override;

private:
    // The catalogue's entry of `member`; nothing (with lastError()) when
    // it lists none.
    const RarMember *rarMember(const ContainerMember &member);

    ContainerBytes m_bytes;
    RarArchive m_archive;
};

} // namespace torvane
