#pragma once
// Inno Setup installers, unpacked by `innoextract` out of process into a
// private folder (it writes no member to its standard output). The folder's
// files, found by walking it, are the members; it is removed with the
// container.

#include "containers/Container.h"
#include "containers/ContainerBytes.h"

#include <QStringList>

namespace torvane {

// Limits of the one innoextract run; each file it writes is capped at the
// largest member we unpack.
inline constexpr int kInnoExtractTimeoutMs = 300 * 1000;
inline constexpr int64_t kInnoExtractAddressSpace = int64_t{2} << 30;

// Path of the innoextract program on PATH; empty when it is not installed.
QString FindInnoExtract();

class InnoSetupContainer final : public Container {
public:
    explicit InnoSetupContainer(ContainerBytes bytes);

    // Unpacks the installer; false (lastError() says why) when innoextract
    // is missing, does not take the bytes for an installer, or gives no file.
    bool open(int64_t maxMemberSize);

    QString backendName() const override { return QStringLiteral("innoextract"); }
    bool stream(const ContainerMember &member, int64_t maxSize, MemberByteSink &sink) override;
    // innoextract's own file of the member.
    std::optional<MemberFile> unpackedFile(const ContainerMember &member, int64_t maxSize) override;

protected:
    std::optional<QByteArray> unpackWhole(const ContainerMember &member, int64_t maxSize) override;

private:
    ContainerBytes m_bytes;
    QStringList m_files;   // by member index
};

} // namespace torvane
