/*
 * Defines the preview's log category, which by default passes warnings and worse.
 */
#include "app/preview/PreviewLog.h"

namespace torvane::preview {
Q_LOGGING_CATEGORY(lcPreview, "torvane.preview", QtWarningMsg)
}
