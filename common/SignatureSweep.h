#pragma once
// Finding where any of a few short signatures starts, many positions at a
// time: every byte is sorted into up to eight classes by two table lookups
// on its nibbles (one shuffle each with AVX2 or SSSE3), and a position
// whose bytes leave a class in common is a candidate, confirmed exactly.
// One table of signatures serves each caller: movie signatures, container
// signatures, or both at once.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace torvane {

// The first bytes of one signature that mark where it may start.
struct SweepSignature {
    const char *bytes;    // two or three bytes, no NUL among them
    uint8_t group = 1;    // one bit of eight: signatures whose nibbles mixed
                          // spell common bytes belong in different groups
    bool anyCase = false; // a letter matches in either case
};

class SweepTargets {
public:
    static constexpr int kMaxWidth = 3;
    static constexpr int kMaxSignatures = 24;

    template <size_t N>
    constexpr explicit SweepTargets(const SweepSignature (&signatures)[N])
    {
        static_assert(N > 0 && N <= kMaxSignatures);
        widen(signatures);
        addAll(signatures);
        spreadOverLanes();
    }
    // Two lists swept at once, each list's groups its own: one pass finds
    // what two sweeps of the same bytes would.
    template <size_t N, size_t M>
    constexpr SweepTargets(const SweepSignature (&first)[N], const SweepSignature (&second)[M])
    {
        static_assert(N > 0 && M > 0 && N + M <= kMaxSignatures);
        widen(first);
        widen(second);
        addAll(first);
        addAll(second);
        spreadOverLanes();
    }

    // Bytes a position reads: the longest signature's.
    int width() const { return m_width; }
    // True when one of the signatures starts at `at`, which has at least as
    // many bytes as the signature readable.
    bool startsAt(const uint8_t *at, ptrdiff_t readable) const;

    // For each position of a signature: the groups a byte there may belong
    // to, by its low and its high nibble.
    std::array<std::array<uint8_t, 16>, kMaxWidth> low{};
    std::array<std::array<uint8_t, 16>, kMaxWidth> high{};
    // The same tables twice over: a 32-byte lookup takes each 16-byte half
    // from its own copy, and a sweep loads them as they are.
    std::array<std::array<uint8_t, 32>, kMaxWidth> lowLanes{};
    std::array<std::array<uint8_t, 32>, kMaxWidth> highLanes{};
    // For each position where every signature that reaches it wants one
    // byte (one letter in either case): that byte, ORed with `fold`. A
    // compare judges such a position for less than the two lookups; the
    // groups of the shorter signatures, which take any byte there, are
    // `shorter`.
    std::array<bool, kMaxWidth> single{};
    std::array<uint8_t, kMaxWidth> value{};
    std::array<uint8_t, kMaxWidth> fold{};
    std::array<uint8_t, kMaxWidth> shorter{};

private:
    static constexpr int Length(const char *bytes)
    {
        int length = 0;
        while (length < kMaxWidth && bytes[length] != 0)
            ++length;
        return length;
    }
    static constexpr bool IsLetter(uint8_t b) { return (b | 0x20) >= 'a' && (b | 0x20) <= 'z'; }
    constexpr void addByte(int position, uint8_t b, uint8_t group)
    {
        low[position][b & 15] |= group;
        high[position][b >> 4] |= group;
    }
    // Each way the signature's first two bytes may be spelt.
    constexpr void addPair(const SweepSignature &signature)
    {
        const auto first = static_cast<uint8_t>(signature.bytes[0]);
        const auto second = static_cast<uint8_t>(signature.bytes[1]);
        for (int flip = 0; flip < 4; ++flip) {
            const bool flipFirst = flip & 1;
            const bool flipSecond = flip & 2;
            if ((flipFirst && !(signature.anyCase && IsLetter(first)))
                || (flipSecond && !(signature.anyCase && IsLetter(second))))
                continue;
            const unsigned pair = static_cast<uint8_t>(first ^ (flipFirst ? 0x20 : 0))
                                  | unsigned{static_cast<uint8_t>(second ^ (flipSecond ? 0x20 : 0))} << 8;
            m_pairs[pair >> 6] |= uint64_t{1} << (pair & 63);
        }
    }
    template <size_t N>
    constexpr void widen(const SweepSignature (&signatures)[N])
    {
        for (const SweepSignature &signature : signatures)
            m_width = std::max(m_width, Length(signature.bytes));
        for (int i = 0; i < m_width; ++i)
            single[i] = true;
    }
    template <size_t N>
    constexpr void addAll(const SweepSignature (&signatures)[N])
    {
        for (const SweepSignature &signature : signatures)
            add(signature);
    }
    constexpr void spreadOverLanes()
    {
        for (int i = 0; i < m_width; ++i) {
            for (int n = 0; n < 32; ++n) {
                lowLanes[i][n] = low[i][n % 16];
                highLanes[i][n] = high[i][n % 16];
            }
        }
    }
    constexpr void add(const SweepSignature &signature)
    {
        const int length = Length(signature.bytes);
        Entry &entry = m_entries[m_count++];
        entry.length = length;
        entry.anyCase = signature.anyCase;
        addPair(signature);
        for (int i = 0; i < m_width; ++i) {
            if (i >= length) {
                shorter[i] |= signature.group;
                // A shorter signature takes any byte after its own.
                for (int n = 0; n < 16; ++n) {
                    low[i][n] |= signature.group;
                    high[i][n] |= signature.group;
                }
                continue;
            }
            const auto b = static_cast<uint8_t>(signature.bytes[i]);
            entry.bytes[i] = b;
            const uint8_t folding = signature.anyCase && IsLetter(b) ? 0x20 : 0;
            if (!m_reached[i]) {
                value[i] = b | folding;
                fold[i] = folding;
            } else if (value[i] != (b | folding) || fold[i] != folding) {
                single[i] = false;
            }
            m_reached[i] = true;
            addByte(i, b, signature.group);
            if (signature.anyCase && IsLetter(b))
                addByte(i, static_cast<uint8_t>(b ^ 0x20), signature.group);
        }
    }

    struct Entry {
        std::array<uint8_t, kMaxWidth> bytes{};
        int length = 0;
        bool anyCase = false;
    };
    std::array<Entry, kMaxSignatures> m_entries{};
    // The two bytes any signature starts with, one bit for each of the
    // 65,536 pairs: a quick refusal of nearly every candidate.
    std::array<uint64_t, 1024> m_pairs{};
    // Whether a signature reaches each position yet.
    std::array<bool, kMaxWidth> m_reached{};
    int m_count = 0;
    int m_width = 0;
};

// The ways of sweeping: all give the same answers; Fastest takes the best
// this processor has.
enum class SweepPath { Fastest, Avx2, Ssse3, Scalar };

// Whether this build on this processor can take `path`.
bool SweepPathAvailable(SweepPath path);

// The first position in [from, end) where one of `targets` starts with all
// its bytes before `end`; nullptr when none. Reads no byte at or past `end`.
// `path` must be available.
const uint8_t *SweepFirst(const SweepTargets &targets, const uint8_t *from, const uint8_t *end,
                          SweepPath path = SweepPath::Fastest);

} // namespace torvane
