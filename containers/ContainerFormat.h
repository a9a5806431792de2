#pragma once
// The kinds of container a source may hold movies in, and how each is named
// to the user and to 7-Zip.

#include <QString>

namespace torvane {

enum class ContainerFormat {
    Zip,
    SevenZip,
    Rar4,
    Rar5,
    Cab,
    Nsis,
    InnoSetup,
    Compound,   // OLE compound file: MSI packages
    Iso9660,
    Tar,
    Gzip,
    Bzip2,
    Xz,
    Xar,
    Lzh,
    Dmg,
    Hfs,
    // Mail, saved web pages and documents that carry files encoded.
    Mime,       // a mail or MHTML web archive
    Mbox,       // a mailbox of mails, each after its "From " line
    Rtf,        // an RTF document with embedded objects
    PowerPoint, // the "PowerPoint Document" stream of a .ppt, its objects compressed
    // Web caches and documents: a PDF's streams, one browser cache entry's
    // body, Internet Explorer's cache index with its folders, Chromium's
    // block-file cache index with its block and external files.
    Pdf,
    FirefoxCacheEntry,
    ChromiumSimpleCacheEntry,
    InternetExplorerCache,
    ChromiumBlockFileCache,
};

// Short name for messages: "ZIP", "7z", "NSIS installer", ...
QString ContainerFormatName(ContainerFormat format);

// The type that 7-Zip's -t switch takes for the format; empty when 7-Zip
// does not read it (Debian's 7-Zip has no RAR) or is not asked to.
QString SevenZipTypeName(ContainerFormat format);

} // namespace torvane
