#include "discovery/VisitedMember.h"

#include <QFile>

#include <algorithm>
#include <memory>

namespace torvane {

bool VisitedMember::read(const std::function<bool(ByteView)> &take) const
{
    if (!inFile()) {
        for (int64_t at = 0; at < memory.size(); at += kVisitStretch) {
            if (!take(memory.range(at, std::min(kVisitStretch, memory.size() - at))))
                break;
        }
        return true;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(range.offset))
        return false;
    const auto stretch = std::make_unique<uint8_t[]>(static_cast<size_t>(std::min(kVisitStretch, std::max<int64_t>(range.length, 1))));
    for (int64_t left = range.length; left > 0;) {
        const int64_t want = std::min(kVisitStretch, left);
        if (file.read(reinterpret_cast<char *>(stretch.get()), want) != want)
            return false;
        left -= want;
        if (!take(ByteView(stretch.get(), want)))
            break;
    }
    return true;
}

} // namespace torvane
