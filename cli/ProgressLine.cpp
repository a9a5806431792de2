/*
 * Draws a status line on stderr over its own previous text and wipes it on request. Whether to
 * draw is settled once, at construction, which also starts the clock behind the rate and the time
 * left. Drawing sets a flag that wiping checks and resets.
 */
#include "cli/ProgressLine.h"

#include <cstdio>

#include <unistd.h>

namespace torvane::cli {

namespace {

QString MiB(int64_t bytes)
{
    return QString::number(double(bytes) / double(1 << 20), 'f', 0);
}

} // namespace

ProgressLine::ProgressLine()
    : m_enabled(::isatty(STDERR_FILENO) == 1), m_start(std::chrono::steady_clock::now())
{
}

QString ProgressLine::text(int sourcesDone, int sources, int64_t bytesDone, int64_t bytes, double seconds)
{
    QString line = QStringLiteral("%1/%2 sources, %3/%4 MiB").arg(sourcesDone).arg(sources).arg(MiB(bytesDone), MiB(bytes));
    // The byte check keeps the rate above zero, since the time left is divided by it: 50,000,000
    // of 200,000,000 bytes in 5 s give 10 MB/s and 15 s left.
    if (seconds > 0.2 && bytesDone > 0) {
        const double rate = double(bytesDone) / seconds;
        line += QStringLiteral(", %1 MB/s, %2 s left")
                    .arg(QString::number(rate / 1e6, 'f', 0))
                    .arg(QString::number(double(bytes - bytesDone) / rate, 'f', 0));
    }
    return line;
}

void ProgressLine::show(int sourcesDone, int sources, int64_t bytesDone, int64_t bytes)
{
    if (!m_enabled)
        return;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    // \r and erase-line: the line is rewritten where it stands.
    std::fprintf(stderr, "\r\033[Ktorvane-cli: %s",
                 qUtf8Printable(text(sourcesDone, sources, bytesDone, bytes, seconds)));
    std::fflush(stderr);
    m_shown = true;
}

void ProgressLine::clear()
{
    // Off a terminal the flag is never set, so no escape codes reach a redirected stderr.
    if (!m_shown)
        return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    m_shown = false;
}

} // namespace torvane::cli
