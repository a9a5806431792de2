#pragma once
// The first bytes of the compressed candidates a scan puts off until its
// plain ones are handled, copied while the sweep holds their stretch: most
// are refused on these alone, which then costs no read of the source (a
// program names the signatures in its strings thousands of times). Each
// keeps its file header, LZMA's properties and sizes, and the first bytes
// of a zlib stream, where a false one nearly always fails.

#include "common/ScanBytes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace torvane {

class DeferredHeaders final : public ScanBytes {
public:
    // Headers kept at most: the memory stays small for a source made of
    // signatures; the candidates past them are read as before.
    static constexpr size_t kMaxKept = size_t{1} << 16;
    // Bytes kept of each candidate from its signature on.
    static constexpr int64_t kKeptLength = 32;

    explicit DeferredHeaders(ScanBytes &source) : m_source(source) {}

    // Keeps the header of the candidate at `offset`, whose bytes lie at `at`
    // in the stretch held now. Candidates come by increasing offset.
    void keep(int64_t offset, const uint8_t *at);

    int64_t length() const override { return m_source.length(); }
    ScanSpan stretch(int64_t offset, int64_t *step) override { return m_source.stretch(offset, step); }
    ScanSpan bytesAt(int64_t offset, int64_t wanted) override;
    bool holds(int64_t offset, int64_t wanted) const override;
    bool readInto(int64_t offset, int64_t n, uint8_t *to) override { return m_source.readInto(offset, n, to); }
    bool failed() const override { return m_source.failed(); }

private:
    // The `n` kept bytes from `offset` on, or nullptr when no kept header
    // holds them all.
    const uint8_t *kept(int64_t offset, int64_t n) const;

    ScanBytes &m_source;
    std::vector<int64_t> m_offsets;
    std::vector<uint8_t> m_headers;  // kKeptLength bytes each, cut at the source's end
};

} // namespace torvane
