#pragma once
// The English texts of the string table, loaded by number.

#include <QString>

namespace torvane {

enum StringId : int {
    IDS_ABOUTBOX = 101,          // "&About"
    IDS_NO_SWF_FOUND = 103,      // "No SWF Files Were Found."
    IDS_ASK_CREATE_DIR = 104,    // "Directory \"%s\" Does Not Exist. Would You Like To Create It Now?"
    IDS_CREATE_DIR_FAILED = 105, // "Failed To Create Directory:\n%s"
    IDS_TRUE = 106,
    IDS_FALSE = 107,
    IDS_EXTRACT_FINISHED = 108,  // "      Extract Finished!      "
    IDS_CURRENT_SELECTION = 109, // folder browser title
    IDS_UNKNOWN = 110,
    IDS_NOT_WRITTEN = 111,       // "These Movies Were Not Written:\n%s"
};

// Looks up text `id`; false (and `out` untouched) when the table lacks it.
bool LoadStringResource(int id, QString &out);

} // namespace torvane
