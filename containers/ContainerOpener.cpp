/*
 * Opens a container by trying the back ends that suit its format, in order, until one succeeds.
 * BackendsFor picks the list, and OpenContainer walks it through one of three helpers: Try for a
 * reader built here, FromModule for one from the document module, InProcessFirst for libarchive
 * backed by 7-Zip. Each attempt gets its own bytes.sameRange(), and each failure adds one line to
 * a shared list of reasons, which becomes the error text if nothing opens.
 */
#include "containers/ContainerOpener.h"

#include "containers/BlockFileCacheContainer.h"
#include "containers/CacheEntryContainer.h"
#include "containers/DocumentBackends.h"
#include "containers/FallbackContainer.h"
#include "containers/InnoSetupContainer.h"
#include "containers/LibarchiveContainer.h"
#include "containers/MboxContainer.h"
#include "containers/PowerPointContainer.h"
#include "containers/RarContainer.h"
#include "containers/RtfContainer.h"
#include "containers/SevenZipContainer.h"

namespace torvane {

namespace {

// A value added here also needs a case in OpenContainer's switch; without one, `opened` stays null
// and no reason is recorded.
enum class Backend { Rar, Libarchive, SevenZip, Inno, Mime, Mbox, Rtf, PowerPoint, Pdf, CacheEntry, InternetExplorer,
                     BlockFileCache };

// The order of the list is the order of trying. Formats with a fixed reader return at once; the
// others are matched against what libarchive and 7-Zip can read.
QList<Backend> BackendsFor(ContainerFormat format)
{
    switch (format) {
    case ContainerFormat::Rar4: return {Backend::Rar};
    // No second entry is needed, and since SevenZipTypeName is empty for Rar5, InProcessFirst
    // returns libarchive's container without a fallback.
    case ContainerFormat::Rar5: return {Backend::Libarchive};
    case ContainerFormat::InnoSetup: return {Backend::Inno};
    case ContainerFormat::Mime: return {Backend::Mime};
    case ContainerFormat::Mbox: return {Backend::Mbox};
    case ContainerFormat::Rtf: return {Backend::Rtf};
    case ContainerFormat::PowerPoint: return {Backend::PowerPoint};
    case ContainerFormat::Pdf: return {Backend::Pdf};
    case ContainerFormat::FirefoxCacheEntry: return {Backend::CacheEntry};
    case ContainerFormat::ChromiumSimpleCacheEntry: return {Backend::CacheEntry};
    case ContainerFormat::InternetExplorerCache: return {Backend::InternetExplorer};
    case ContainerFormat::ChromiumBlockFileCache: return {Backend::BlockFileCache};
    default: break;
    }
    QList<Backend> backends;
    if (LibarchiveReads(format))
        backends.push_back(Backend::Libarchive);
    // When libarchive is listed too, this entry is reached only if its open failed without a
    // refusal; after a successful open, InProcessFirst has already brought 7-Zip in.
    if (!SevenZipTypeName(format).isEmpty())
        backends.push_back(Backend::SevenZip);
    // May be empty, which OpenContainer reports as "no reader for" the format.
    return backends;
}

// Takes ownership of the reader and passes `args` on to its open(): nothing for most, the member
// size limit for Inno Setup. A reader that fails is destroyed on return, so its error is copied
// out first.
template <typename T, typename... OpenArgs>
std::unique_ptr<Container> Try(std::unique_ptr<T> container, QStringList &reasons, OpenArgs... args)
{
    if (container->open(args...))
        return container;
    reasons.push_back(container->backendName() + QStringLiteral(": ") + container->lastError());
    return nullptr;
}

// A back end of the document module, loaded now if it was not yet.
std::unique_ptr<Container> FromModule(DocumentBackends::Opener DocumentBackends::*opener, const ContainerBytes &bytes,
                                      QStringList &reasons)
{
    // Shared by the loading step and the opener, so the one reason recorded comes from whichever
    // of them failed. `opener` selects a field of the loaded table, and is not used when loading
    // gave null.
    QString error;
    const DocumentBackends *backends = LoadDocumentBackends(error);
    std::unique_ptr<Container> opened = backends ? (backends->*opener)(bytes.sameRange(), error) : nullptr;
    if (!opened)
        reasons.push_back(error);
    return opened;
}

// libarchive's container, with 7-Zip behind it where 7-Zip reads the
// format: for the members libarchive fails on, or instead of it when its
// listing broke off where 7-Zip's goes on.
// A header too costly to list is not handed on: 7-Zip's listing of it
// costs as much, out of process; nor is one that needs a password.
std::unique_ptr<Container> InProcessFirst(ContainerFormat format, const ContainerBytes &bytes, QStringList &reasons,
                                          bool &refused)
{
    auto libarchive = std::make_unique<LibarchiveContainer>(format, bytes.sameRange());
    const bool listed = libarchive->open();
    // Read before `listed` is tested, because the caller needs the refusal when open() failed, and
    // before the move below empties `libarchive`.
    refused = libarchive->refusedEntries() > 0 || libarchive->encryptedHeader();
    if (!listed) {
        reasons.push_back(libarchive->backendName() + QStringLiteral(": ") + libarchive->lastError());
        return nullptr;
    }
    std::unique_ptr<Container> opened = std::move(libarchive);
    if (SevenZipTypeName(format).isEmpty())
        return opened;
    // open() can succeed and still leave an error, when the listing broke off after some members.
    if (!opened->lastError().isEmpty()) {
        auto whole = std::make_unique<SevenZipContainer>(format, bytes.sameRange());
        // 7-Zip's listing wins only if it is free of errors and strictly longer: with 40 members
        // from libarchive, 41 replace them and 40 do not. Otherwise `whole` is dropped and its
        // error goes unreported.
        if (whole->open() && whole->lastError().isEmpty() && whole->members().size() > opened->members().size())
            return whole;
    }
    return std::make_unique<FallbackContainer>(std::move(opened), format, bytes.sameRange());
}

} // namespace

// On failure returns null and fills `error`; on success `error` is left as it was, so callers
// should test the pointer. `refused` may be null.
std::unique_ptr<Container> OpenContainer(ContainerFormat format, const ContainerBytes &bytes,
                                         int64_t maxMemberSize, QString &error, bool *refused)
{
    QStringList reasons;
    bool tooCostly = false;
    // Cleared up front, since many formats never reach the libarchive case that sets it.
    if (refused)
        *refused = false;
    for (const Backend backend : BackendsFor(format)) {
        // After a refusal with no container, this keeps the 7-Zip entry that may follow from
        // running.
        if (tooCostly)
            break;
        std::unique_ptr<Container> opened;
        switch (backend) {
        case Backend::Rar:
            opened = Try(std::make_unique<RarContainer>(bytes.sameRange()), reasons);
            break;
        case Backend::Libarchive:
            opened = InProcessFirst(format, bytes, reasons, tooCostly);
            // Set whether or not a container was opened, so true can accompany a usable result.
            if (refused)
                *refused = tooCostly;
            break;
        case Backend::SevenZip:
            opened = Try(std::make_unique<SevenZipContainer>(format, bytes.sameRange()), reasons);
            break;
        case Backend::Mime:
            opened = FromModule(&DocumentBackends::openMime, bytes, reasons);
            break;
        case Backend::Mbox:
            opened = Try(std::make_unique<MboxContainer>(bytes.sameRange()), reasons);
            break;
        case Backend::Rtf:
            opened = Try(std::make_unique<RtfContainer>(bytes.sameRange()), reasons);
            break;
        case Backend::PowerPoint:
            opened = Try(std::make_unique<PowerPointContainer>(bytes.sameRange()), reasons);
            break;
        case Backend::Inno:
            opened = Try(std::make_unique<InnoSetupContainer>(bytes.sameRange()), reasons, maxMemberSize);
            break;
        case Backend::Pdf:
            opened = FromModule(&DocumentBackends::openPdf, bytes, reasons);
            break;
        case Backend::CacheEntry:
            opened = Try(std::make_unique<CacheEntryContainer>(format, bytes.sameRange()), reasons);
            break;
        case Backend::InternetExplorer:
            opened = FromModule(&DocumentBackends::openInternetExplorerCache, bytes, reasons);
            break;
        case Backend::BlockFileCache:
            opened = Try(std::make_unique<BlockFileCacheContainer>(bytes.sameRange()), reasons);
            break;
        }
        // Reasons gathered from earlier back ends are discarded here.
        if (opened)
            return opened;
    }
    // Every failed attempt adds a reason, so an empty list means BackendsFor found no back end.
    // Two failures read as "name: error; name: error".
    error = reasons.isEmpty() ? QStringLiteral("no reader for %1").arg(ContainerFormatName(format))
                              : reasons.join(QStringLiteral("; "));
    return nullptr;
}

} // namespace torvane
