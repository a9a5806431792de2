/*
 * Resets and reads the peak memory figures that Linux keeps for this process and its children.
 */
#include "support/PeakMemory.h"

#include <sys/resource.h>

#include <fstream>
#include <string>

namespace torvane::test {

bool ResetPeakResidentSize()
{
    std::ofstream clear("/proc/self/clear_refs");
    // Writing 5 resets the peak alone. The flush makes a refusal show in the stream's state.
    clear << "5";
    clear.flush();
    return clear.good();
}

int64_t PeakResidentSize()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoll(line.substr(6)) * 1024;
    }
    return -1;
}

int64_t PeakChildResidentSize()
{
    rusage usage{};
    if (getrusage(RUSAGE_CHILDREN, &usage) != 0)
        return -1;
    // Linux counts ru_maxrss in KiB.
    return int64_t{usage.ru_maxrss} * 1024;
}

} // namespace torvane::test
