#pragma once
// The progress line of a run on a terminal: sources and bytes done,
// throughput and time left, rewritten in place on stderr and cleared before
// anything else is printed there.

#include <QString>

#include <chrono>
#include <cstdint>

namespace torvane::cli {

class ProgressLine {
public:
    // Shows itself only when stderr is a terminal.
    ProgressLine();

    void show(int sourcesDone, int sources, int64_t bytesDone, int64_t bytes);
    // Removes the line, if shown, so the next output starts on a clean one.
    void clear();

    // The line's text, `seconds` after the start.
    static QString text(int sourcesDone, int sources, int64_t bytesDone, int64_t bytes, double seconds);

private:
    bool m_enabled = false;
    bool m_shown = false;
    std::chrono::steady_clock::time_point m_start;
};

} // namespace torvane::cli
