#pragma once
// The work one source may cost, in proportion to its size. Overlapping
// and nested movies multiply what a scan decodes, walks and copies; past
// these bounds the scan stops and says so, instead of running for hours.

#include <cstdint>

namespace torvane {

// Which bound stopped a scan.
enum class ScanLimit : uint8_t {
    None,
    Candidates,  // candidates judged and tags walked
    Decoded,     // bytes of compressed bodies decoded
    Kept,        // bytes of movies handed on (written to temporary files)
};

class ScanBudget {
public:
    // Work allowed per byte of source, and the floor every source gets.
    static constexpr int64_t kStepsPerByte = 4;
    static constexpr int64_t kStepsFloor = int64_t{1} << 20;
    static constexpr int64_t kDecodedPerByte = 64;
    static constexpr int64_t kBytesFloor = int64_t{256} << 20;
    // Movie bytes handed on: four times the source (plain movies nested
    // four deep are each whole), twice what was decoded (a compressed
    // movie's body holds its inner movies), and a small floor. Kept tight
    // because every byte handed on is a byte written to the temporary folder.
    static constexpr int64_t kKeptPerByte = 4;
    static constexpr int64_t kKeptPerDecodedByte = 2;
    static constexpr int64_t kKeptFloor = int64_t{1} << 20;

    explicit ScanBudget(int64_t source_length);

    // Each of these answers false, and records the bound, once it is spent.
    bool takeSteps(int64_t steps);
    bool takeDecoded(int64_t bytes);
    bool takeKept(int64_t bytes);
    // Bytes a decoder may still produce.
    int64_t decodeAllowance() const { return m_decoded_left; }
    // A decoder needed more than decodeAllowance().
    void decodeAllowanceSpent() { stop(ScanLimit::Decoded); }

    ScanLimit limit() const { return m_limit; }
    bool spent() const { return m_limit != ScanLimit::None; }

private:
    bool take(int64_t &left, int64_t amount, ScanLimit limit);
    void stop(ScanLimit limit);

    int64_t m_steps_left;
    int64_t m_decoded_left;
    int64_t m_kept_left;
    ScanLimit m_limit = ScanLimit::None;
};

} // namespace torvane
