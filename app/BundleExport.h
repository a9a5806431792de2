#pragma once
// The window's "Export Bundle…": the selected movie and the files it needs
// as a Ruffle bundle, in a file the user picks.

#include "discovery/MemberCatalogue.h"
#include "movies/MovieRecord.h"

#include <QString>

namespace torvane {

// Asks for the bundle's file (proposing one beside the source), writes it
// with the command line's writer and says how it went; an existing file is
// never replaced.
void ExportBundle(const QString &source, const MovieList &movies, qsizetype index, const MemberCatalogue &members);

// The entry's text.
QString ExportBundleText();

} // namespace torvane
