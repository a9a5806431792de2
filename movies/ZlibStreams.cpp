#include "movies/ZlibStreams.h"

#include "common/PrefaultPages.h"
#include "common/StopRequest.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <new>

namespace torvane {

namespace {

struct InflateEnd {
    void operator()(z_stream *s) const { inflateEnd(s); }
};

// Feeds zlib at most what its 32-bit counters hold, moving on as it eats.
void TopUpInput(z_stream &s, const uint8_t *&next, const uint8_t *end)
{
    if (s.avail_in != 0 || next == end)
        return;
    const size_t n = std::min<size_t>(static_cast<size_t>(end - next),
                                      std::numeric_limits<uInt>::max());
    s.next_in = const_cast<Bytef *>(next);  // zlib never writes through next_in
    s.avail_in = static_cast<uInt>(n);
    next += n;
}

// Inflates until the output space is full (Z_OK) or the stream ends
// (Z_STREAM_END); -1 when the stream is damaged or the input ends inside it.
int InflateUntilFull(z_stream &s, const uint8_t *&next, const uint8_t *end)
{
    while (s.avail_out > 0) {
        TopUpInput(s, next, end);
        const int rc = inflate(&s, Z_NO_FLUSH);
        if (rc == Z_STREAM_END)
            return rc;
        // Without progress only fresh input can help.
        if (rc != Z_OK && !(rc == Z_BUF_ERROR && s.avail_in == 0 && next != end))
            return -1;
    }
    return Z_OK;
}

// With the output full: Complete when the stream ends without producing
// another byte, OverCapacity when it would produce one, else Damaged.
DecodeStatus StatusAtCapacity(z_stream &s, const uint8_t *&next, const uint8_t *end)
{
    uint8_t spare = 0;
    for (;;) {
        TopUpInput(s, next, end);
        s.next_out = &spare;
        s.avail_out = 1;
        const int rc = inflate(&s, Z_NO_FLUSH);
        if (s.avail_out == 0)
            return DecodeStatus::OverCapacity;
        if (rc == Z_STREAM_END)
            return DecodeStatus::Complete;
        // Without progress only fresh input can help.
        if (rc != Z_OK && !(rc == Z_BUF_ERROR && s.avail_in == 0 && next != end))
            return DecodeStatus::Damaged;
    }
}

} // namespace

DecodeResult InflateStream(const uint8_t *in, const uint8_t *in_end, int64_t capacity,
                           std::vector<uint8_t> &out)
{
    out.clear();
    DecodeResult result;
    z_stream s{};
    if (inflateInit(&s) != Z_OK)
        return result;
    std::unique_ptr<z_stream, InflateEnd> guard(&s);
    const uint8_t *next = in;
    auto fail = [&](DecodeStatus status) {
        std::vector<uint8_t>().swap(out);
        result.status = status;
        result.produced = static_cast<int64_t>(s.total_out);
        return result;
    };
    auto complete = [&] {
        result.status = DecodeStatus::Complete;
        result.produced = static_cast<int64_t>(s.total_out);
        result.consumed = static_cast<int64_t>(s.total_in);
        return result;
    };
    // At the capacity, the stream must end without another byte.
    auto endAtCapacity = [&] {
        const DecodeStatus status = StatusAtCapacity(s, next, in_end);
        return status == DecodeStatus::Complete ? complete() : fail(status);
    };

    // The first output goes to the stack: false candidates almost always
    // fail within their first bytes, and no memory is taken for them.
    std::array<uint8_t, 64 * 1024> first;
    const auto firstRoom = static_cast<size_t>(std::min<int64_t>(int64_t(first.size()), capacity));
    s.next_out = first.data();
    s.avail_out = static_cast<uInt>(firstRoom);
    int rc = InflateUntilFull(s, next, in_end);
    if (rc < 0)
        return fail(DecodeStatus::Damaged);
    int64_t produced = static_cast<int64_t>(firstRoom - s.avail_out);
    if (rc == Z_STREAM_END || produced >= capacity) {
        if (rc != Z_STREAM_END && endAtCapacity().status != DecodeStatus::Complete)
            return result;
        out.assign(first.data(), first.data() + produced);
        return complete();
    }

    // A stream that got this far is real. Reserving the capacity only
    // takes address space; pages are touched step by step as output
    // arrives, so memory follows what the stream holds.
    try {
        out.reserve(static_cast<size_t>(capacity));
    } catch (const std::bad_alloc &) {
        // No room for the capacity is no room for the stream either.
        return fail(DecodeStatus::OverCapacity);
    }
    out.assign(first.data(), first.data() + produced);
    constexpr int64_t kStep = int64_t{1} << 20;
    while (rc != Z_STREAM_END) {
        if (produced >= capacity) {
            if (endAtCapacity().status != DecodeStatus::Complete)
                return result;
            break;
        }
        if (StopRequested())
            return fail(DecodeStatus::Damaged);
        const int64_t step = std::min(kStep, capacity - produced);
        PrefaultForWriting(out.data() + produced, static_cast<size_t>(step));
        out.resize(static_cast<size_t>(produced + step));  // within the reserve: no move
        s.next_out = out.data() + produced;
        s.avail_out = static_cast<uInt>(step);
        rc = InflateUntilFull(s, next, in_end);
        if (rc < 0)
            return fail(DecodeStatus::Damaged);
        produced += step - static_cast<int64_t>(s.avail_out);
    }
    out.resize(static_cast<size_t>(produced));
    return complete();
}

} // namespace torvane
