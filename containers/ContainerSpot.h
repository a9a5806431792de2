#pragma once
// A container found in a run of bytes, and the list the checks add them to.

#include "containers/ContainerFormat.h"

#include <QList>

#include <cstdint>
#include <vector>

namespace torvane {

struct ContainerSpot {
    ContainerFormat format = ContainerFormat::Zip;
    int64_t offset = 0;   // where the container starts in the bytes searched
    int64_t length = 0;   // what its headers say it takes, else up to the end
    bool operator==(const ContainerSpot &) const = default;
};

// Candidates looked at, at most, in one run of bytes: bytes made of
// signatures end the search quickly instead of growing a list.
inline constexpr int kMaxContainerSpots = 256;

// The spots the checks find, each cut to the bytes searched.
class SpotList {
public:
    SpotList(int64_t size, int maxSpots) : m_size(size), m_max(maxSpots) {}
    bool full() const { return static_cast<int>(m_spots.size()) >= m_max; }
    // A spot of `length` bytes, or up to the end when the headers gave none
    // or one that runs past it.
    void add(ContainerFormat format, int64_t offset, int64_t length = -1);
    size_t count() const { return m_spots.size(); }
    const ContainerSpot &at(size_t i) const { return m_spots[static_cast<qsizetype>(i)]; }
    // True when the spot's length is the one its headers gave.
    bool stated(size_t i) const { return m_stated[i]; }
    // By offset (at one offset, a format that encloses its content first,
    // then in the order of the enum), one spot per format and offset.
    QList<ContainerSpot> take();

private:
    int64_t m_size;
    int m_max;
    QList<ContainerSpot> m_spots;
    std::vector<bool> m_stated;
};

} // namespace torvane
