#pragma once
// Archives whose headers list millions of entries from a few kilobytes:
// a 7z whose LZMA-packed header lists empty files, and a XAR whose
// zlib-packed table of contents lists the same file again and again. A
// count of a few thousand makes an ordinary archive of the same build.

#include <QByteArray>

namespace torvane::test {

// A 7z archive of `files` empty files, each named "a", its header packed
// with LZMA as 7-Zip packs headers.
QByteArray WriteEmptyFilesSevenZip(int files);

// A XAR archive whose table of contents lists `files` files named "a",
// without data.
QByteArray WriteRepeatedFilesXar(int files);

} // namespace torvane::test
