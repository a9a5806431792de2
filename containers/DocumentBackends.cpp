/*
 * Loads the module of document back ends when it is first asked for and hands out its table of
 * functions. The outcome is kept for the life of the program, failure included: a later call does
 * not try again but gets the same table or the same reason.
 */
#include "containers/DocumentBackends.h"

#include "common/PathBytes.h"
#include "common/ProgramFolder.h"
#include "containers/ContainersLog.h"

#include <QDir>

#include <dlfcn.h>

namespace torvane {

namespace {

struct LoadedModule {
    const DocumentBackends *backends = nullptr;
    QString error;
};

LoadedModule LoadModule()
{
    LoadedModule loaded;
    const QString path = QDir::cleanPath(ProgramFolder() + QStringLiteral("/../lib/torvane/torvane-documents.so"));
    // Every symbol bound now: a module that does not fit this program is
    // told at once, not by a crash at its first call. Never unloaded.
    void *module = ::dlopen(PathToBytes(path).constData(), RTLD_NOW | RTLD_LOCAL);
    using Entry = const DocumentBackends *(*)();
    const auto entry = module ? reinterpret_cast<Entry>(::dlsym(module, "torvane_document_backends")) : nullptr;
    loaded.backends = entry ? entry() : nullptr;
    if (!loaded.backends) {
        // dlerror() has a text when dlopen() or dlsym() failed, and none when the entry point was
        // found but returned nothing.
        const char *why = ::dlerror();
        loaded.error = QStringLiteral("the back ends of mails, PDFs and web caches cannot be loaded: %1")
                           .arg(why ? QString::fromLocal8Bit(why) : QStringLiteral("no entry point"));
        qCWarning(lcContainers).noquote() << loaded.error;
    }
    return loaded;
}

} // namespace

const DocumentBackends *LoadDocumentBackends(QString &error)
{
    // The language runs this initialisation once, even when several threads arrive together; the
    // others wait for it.
    static const LoadedModule loaded = LoadModule();
    if (!loaded.backends)
        error = loaded.error;
    return loaded.backends;
}

QStringList InternetExplorerCacheFoldersOf(const QString &indexPath)
{
    QString error;
    const DocumentBackends *backends = LoadDocumentBackends(error);
    // The reason is dropped here, but LoadModule() has already logged it.
    return backends ? backends->internetExplorerCacheFolders(indexPath) : QStringList();
}

} // namespace torvane
