// The entry point of the module of document back ends (DocumentBackends.h).

#include "containers/DocumentBackends.h"
#include "containers/InternetExplorerCache.h"
#include "containers/MimeContainer.h"
#include "containers/PdfContainer.h"

#include <utility>

namespace torvane {

namespace {

// The backend owns the bytes from construction on and is handed out only after its own open()
// succeeds. On failure the message must be built before the return, because the backend holding it
// is destroyed there.
template <typename Backend>
std::unique_ptr<Container> Opened(ContainerBytes bytes, QString &error)
{
    auto container = std::make_unique<Backend>(std::move(bytes));
    if (container->open())
        return container;
    error = container->backendName() + QStringLiteral(": ") + container->lastError();
    return nullptr;
}

const DocumentBackends kBackends{&Opened<MimeContainer>, &Opened<PdfContainer>,
                                 &Opened<InternetExplorerCacheContainer>, &InternetExplorerCacheFolders};

} // namespace

} // namespace torvane

// C linkage keeps the symbol unmangled; the table is static, so callers must not free it.
extern "C" __attribute__((visibility("default"))) const torvane::DocumentBackends *torvane_document_backends()
{
    return &torvane::kBackends;
}
