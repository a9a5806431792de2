#include "containers/ContainerOpener.h"

#include "containers/InnoSetupContainer.h"
#include "containers/LibarchiveContainer.h"
#include "containers/RarContainer.h"
#include "containers/SevenZipContainer.h"

namespace torvane {

namespace {

enum class Backend { Rar, Libarchive, SevenZip, Inno };

QList<Backend> BackendsFor(ContainerFormat format)
{
    switch (format) {
    case ContainerFormat::Rar4: return {Backend::Rar};
    case ContainerFormat::Rar5: return {Backend::Libarchive};
    case ContainerFormat::InnoSetup: return {Backend::Inno};
    default: break;
    }
    QList<Backend> backends;
    if (LibarchiveReads(format))
        backends.push_back(Backend::Libarchive);
    if (!SevenZipTypeName(format).isEmpty())
        backends.push_back(Backend::SevenZip);
    return backends;
}

template <typename T, typename... OpenArgs>
std::unique_ptr<Container> Try(std::unique_ptr<T> container, QStringList &reasons, OpenArgs... args)
{
    if (container->open(args...))
        return container;
    reasons.push_back(container->backendName() + QStringLiteral(": ") + container->lastError());
    return nullptr;
}

} // namespace

std::unique_ptr<Container> OpenContainer(ContainerFormat format, const ContainerBytes &bytes,
                                         int64_t maxMemberSize, QString &error)
{
    QStringList reasons;
    for (const Backend backend : BackendsFor(format)) {
        std::unique_ptr<Container> opened;
        switch (backend) {
        case Backend::Rar:
            opened = Try(std::make_unique<RarContainer>(bytes.sameRange()), reasons);
            break;
        case Backend::Libarchive:
            opened = Try(std::make_unique<LibarchiveContainer>(format, bytes.sameRange()), reasons);
            break;
        case Backend::SevenZip:
            opened = Try(std::make_unique<SevenZipContainer>(format, bytes.sameRange()), reasons);
            break;
        case Backend::Inno:
            opened = Try(std::make_unique<InnoSetupContainer>(bytes.sameRange()), reasons, maxMemberSize);
            break;
        }
        if (opened)
            return opened;
    }
    error = reasons.isEmpty() ? QStringLiteral("no reader for %1").arg(ContainerFormatName(format))
                              : reasons.join(QStringLiteral("; "));
    return nullptr;
}

} // namespace torvane
