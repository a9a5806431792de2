#pragma once
// The back ends of rare sources whose libraries are large: mails and saved
// web pages (GMime, with GLib, GPGME and GnuTLS behind it), PDFs (qpdf) and
// Internet Explorer's cache index (libmsiecf). They are built as a module
// of their own, loaded when the first such source is met: a run that meets
// none starts without loading some thirty libraries.
//
// The module lies in "../lib/torvane" from the program's folder, in the
// build tree as in an installed one. It uses the program's own core
// (containers, common), which every program that links the containers
// exports to it.

#include "containers/Container.h"
#include "containers/ContainerBytes.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace torvane {

// What the module offers. An opener gives the opened container, or
// nothing with the back end's name and reason in `error`.
struct DocumentBackends {
    using Opener = std::unique_ptr<Container> (*)(ContainerBytes bytes, QString &error);
    Opener openMime = nullptr;
    Opener openPdf = nullptr;
    Opener openInternetExplorerCache = nullptr;
    // InternetExplorerCache.h.
    QStringList (*internetExplorerCacheFolders)(const QString &indexPath) = nullptr;
};

// The module's back ends, loaded on the first call (by any thread); nullptr
// when the module cannot be loaded, with why in `error`.
const DocumentBackends *LoadDocumentBackends(QString &error);

// The cache folders beside the index at `indexPath` that it names
// (InternetExplorerCacheFolders), through the module; none when it cannot
// be loaded.
QStringList InternetExplorerCacheFoldersOf(const QString &indexPath);

} // namespace torvane
