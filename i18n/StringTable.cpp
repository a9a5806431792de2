#include "i18n/StringTable.h"

namespace torvane {

bool LoadStringResource(int id, QString &out)
{
    switch (id) {
    case IDS_ABOUTBOX: out = QStringLiteral("&About"); return true;
    case IDS_NO_SWF_FOUND: out = QStringLiteral("No SWF Files Were Found."); return true;
    case IDS_ASK_CREATE_DIR:
        out = QStringLiteral("Directory \"%s\" Does Not Exist. Would You Like To Create It Now?");
        return true;
    case IDS_CREATE_DIR_FAILED: out = QStringLiteral("Failed To Create Directory:\n%s"); return true;
    case IDS_TRUE: out = QStringLiteral("True"); return true;
    case IDS_FALSE: out = QStringLiteral("False"); return true;
    case IDS_EXTRACT_FINISHED: out = QStringLiteral("      Extract Finished!      "); return true;
    case IDS_CURRENT_SELECTION: out = QStringLiteral("Current Selection"); return true;
    case IDS_UNKNOWN: out = QStringLiteral("Unknown"); return true;
    case IDS_NOT_WRITTEN: out = QStringLiteral("These Movies Were Not Written:\n%s"); return true;
    default: return false;
    }
}

} // namespace torvane
