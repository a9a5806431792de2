#pragma once
// Runs the discovery of an import off the UI thread so that the window
// stays responsive, with a progress dialog and Cancel for a long one.

#include <QString>

#include <functional>

class QWidget;

namespace torvane {

// Milliseconds an import runs before its progress dialog shows.
inline constexpr int kImportProgressDelayMs = 500;

// Runs `discover` on a worker thread and returns when it is over. Until
// `progressDelayMs` have passed the window takes no input; then a
// modal progress dialog over `parent` names `path` and shows how far the
// scan has come, with a Cancel button that asks the work to stop. The
// core's questions and messages from the worker are shown on this thread,
// in their order, while the worker waits. True when the work ran to its
// end; false when it was cancelled (what it found is then the caller's to
// throw away).
bool RunImportInBackground(QWidget *parent, const QString &path, const std::function<void()> &discover,
                           int progressDelayMs = kImportProgressDelayMs);

} // namespace torvane
