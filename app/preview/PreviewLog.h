#pragma once
// Diagnostics of the preview, off unless QT_LOGGING_RULES turns on
// "torvane.preview.debug".

#include <QLoggingCategory>

namespace torvane::preview {
Q_DECLARE_LOGGING_CATEGORY(lcPreview)
}
