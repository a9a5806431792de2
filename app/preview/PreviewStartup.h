#pragma once
// What the web engine needs before the application object exists.

#include <QByteArray>

namespace torvane::preview {

// The URL scheme that serves the preview page, Ruffle and the movie.
inline constexpr char kScheme[] = "torvane";
inline constexpr char kHost[] = "player";

// Sets Chromium's flags, decides about the sandbox and registers our URL
// scheme. Must run before QApplication is constructed; later calls do nothing.
void PrepareWebEngine();

// Tells on stderr, once, that the preview runs without Chromium's sandbox
// (as root): run when the engine starts.
void TellWhenUnsandboxed();

} // namespace torvane::preview
