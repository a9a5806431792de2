/*
 * Defines the category with warnings as its default level, so debug messages stay hidden.
 */
#include "containers/ContainersLog.h"

namespace torvane {
Q_LOGGING_CATEGORY(lcContainers, "torvane.containers", QtWarningMsg)
}
