#pragma once
// The window's "Export Bundle…": the selected movie and the files it needs
// as a Ruffle bundle, in a file the user picks.

#include "discovery/MemberCatalogue.h"
#include "movies/MovieRecord.h"

#include <QString>

class QWidget;

namespace torvane {

// Asks for the bundle's file (proposing one beside the source), writes it
// with the command line's writer off the window's thread, with progress
// and Cancel over `parent` for a long one, and says how it went; an
// existing file is never replaced.
void ExportBundle(QWidget *parent, const QString &source, const MovieList &movies, qsizetype index,
                  const MemberCatalogue &members);

// The entry's text.
QString ExportBundleText();

} // namespace torvane
