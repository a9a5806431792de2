#pragma once
// Shows what discovery met on a source as the window's message boxes, in
// the order it met them.

#include "discovery/SourceReport.h"

namespace torvane {

// Each told problem of `report` through the dialog interface: a file error
// as the file-error box naming the file, any other as a warning box.
void ShowSourceReport(const SourceReport &report);

} // namespace torvane
