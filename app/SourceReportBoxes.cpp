/*
 * Goes through the report's problems in order, skips those not marked as told, and shows one box
 * for each of the others.
 */
#include "app/SourceReportBoxes.h"

#include "common/UserDialogs.h"

namespace torvane {

void ShowSourceReport(const SourceReport &report)
{
    for (const SourceProblem &problem : report.problems()) {
        if (!problem.isTold())
            continue;
        if (problem.isFileError())
            Dialogs().reportFileError(problem.path, problem.cause);
        else
            Dialogs().messageBox(problem.describe(), MB_OK | MB_ICONWARNING);
    }
}

} // namespace torvane
