/*
 * Defines the logging category that discovery code writes its diagnostics to.
 */
#include "discovery/DiscoveryLog.h"

namespace torvane {
// While debug is off, qCDebug skips evaluating its streamed arguments.
Q_LOGGING_CATEGORY(lcDiscovery, "torvane.discovery", QtWarningMsg)
}
