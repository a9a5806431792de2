#pragma once
// The English texts of the string table (res/StringTable.def), by number.

#include <QList>
#include <QString>

namespace torvane {

// IDS_ABOUTBOX (101) "&About", IDS_NO_SWF_FOUND (103), IDS_ASK_CREATE_DIR
// (104), IDS_CREATE_DIR_FAILED (105), IDS_TRUE (106), IDS_FALSE (107),
// IDS_EXTRACT_FINISHED (108), IDS_CURRENT_SELECTION (109), IDS_UNKNOWN
// (110), IDS_NOT_WRITTEN (111), IDS_NOT_REGULAR_FILE (112, a file error
// cause, translated by its wording), IDS_SOME_WRITTEN (113),
// IDS_NOTHING_TICKED (114), IDS_NO_DESTINATION (115), IDS_EMPTY_FILE (116,
// a file error cause like 112), IDS_PREVIEW_CANNOT_PLAY (117),
// IDS_PREVIEW_SHOWS_NOTHING (118), IDS_PREVIEW_SCALEFORM (119),
// IDS_PACKED_UNKNOWN (120), the window's Export Bundle entry and messages
// IDS_EXPORT_BUNDLE (121), IDS_BUNDLE_FILES (122, the file dialog's kind),
// IDS_BUNDLE_WRITTEN (123), IDS_BUNDLE_MISSING (124),
// IDS_BUNDLE_NOT_WRITTEN (125) and IDS_BUNDLE_UNREADABLE (126); the texts
// are in res/StringTable.def.
enum StringId : int {
#define TORVANE_STRING(constant, number, text) constant = number,
#include "res/StringTable.def"
#undef TORVANE_STRING
};

// Looks up text `id`; false (and `out` untouched) when the table lacks it.
bool LoadStringResource(int id, QString &out);

// Every number the table holds, in the order of res/StringTable.def.
QList<int> StringResourceIds();

} // namespace torvane
