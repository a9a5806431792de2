#pragma once
// Diagnostics of the archive readers and helper processes (why an archive or
// a member could not be read: the library's text, a helper's stderr), off
// unless QT_LOGGING_RULES turns on "torvane.containers.debug".

#include <QLoggingCategory>

namespace torvane {
Q_DECLARE_LOGGING_CATEGORY(lcContainers)
}
