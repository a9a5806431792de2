#pragma once
// Diagnostics of discovery (which route ran, why a source or archive gave
// nothing), off unless QT_LOGGING_RULES turns on "torvane.discovery.debug".

#include <QLoggingCategory>

namespace torvane {
Q_DECLARE_LOGGING_CATEGORY(lcDiscovery)
}
