// Arbitrary bytes searched for containers: the executable overlay and every
// signature check. Each spot must lie inside the bytes, in offset order, and
// the overlay (when there is one) inside them too. The libarchive back end
// then lists what it can at the first spot, in memory only: no helper
// program is started from here.

#include "containers/ContainerFinder.h"
#include "containers/ExecutableOverlay.h"
#include "containers/LibarchiveContainer.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

using namespace torvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const ByteView view(QByteArrayView{bytes});
    if (const auto overlay = ExecutableOverlayOffset(view)) {
        if (*overlay < 0 || *overlay >= view.size())
            __builtin_trap();
    }
    const QList<ContainerSpot> spots = FindContainers(view);
    int64_t previous = 0;
    for (const ContainerSpot &spot : spots) {
        if (spot.offset < previous || spot.offset >= view.size() || spot.length <= 0
            || spot.length > view.size() - spot.offset)
            __builtin_trap();
        previous = spot.offset;
    }
    for (const ContainerSpot &spot : spots) {
        if (!LibarchiveReads(spot.format))
            continue;
        LibarchiveContainer container(spot.format, ContainerBytes::InMemory(bytes, spot.offset, spot.length));
        if (container.open()) {
            const ContainerMember &first = container.members().first();
            if (first.hasBytes())
                container.unpack(first, 1 << 20);
        }
        break;
    }
    return 0;
}
