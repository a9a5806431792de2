/*
 * Collects the candidates that the checks add and cuts each to the bytes searched. take() then
 * gives them back sorted, with duplicates merged. It sorts the spots but not the notes of which
 * lengths were stated, so stated() has to be asked before take().
 */
#include "containers/ContainerSpot.h"

#include "containers/WebCacheChecks.h"

#include <algorithm>

namespace torvane {

void SpotList::add(ContainerFormat format, int64_t offset, int64_t length)
{
    if (full() || offset < 0 || offset >= m_size)
        return;
    const int64_t room = m_size - offset;
    const bool stated = length > 0 && length <= room;
    if (!stated)
        length = room;
    m_spots.push_back(ContainerSpot{format, offset, length});
    m_stated.push_back(stated);
}

QList<ContainerSpot> SpotList::take()
{
    std::sort(m_spots.begin(), m_spots.end(), [](const ContainerSpot &a, const ContainerSpot &b) {
        if (a.offset != b.offset)
            return a.offset < b.offset;
        if (EnclosesItsContent(a.format) != EnclosesItsContent(b.format))
            return EnclosesItsContent(a.format);
        return a.format < b.format;
    });
    // One spot per format and offset: the one whose length the headers gave.
    QList<ContainerSpot> unique;
    for (const ContainerSpot &spot : m_spots) {
        if (!unique.isEmpty() && unique.last().offset == spot.offset && unique.last().format == spot.format) {
            // A length that was not stated runs to the end, so the shorter one wins: of 800 and
            // 300 at one offset, 300 stays.
            unique.last().length = std::min(unique.last().length, spot.length);
            continue;
        }
        unique.push_back(spot);
    }
    return unique;
}

} // namespace torvane
