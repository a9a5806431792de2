#include "movies/ZlibStreams.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <new>

namespace torvane {

namespace {

constexpr size_t kChunk = size_t{256} << 10;

struct InflateEnd {
    void operator()(z_stream *s) const { inflateEnd(s); }
};
struct DeflateEnd {
    void operator()(z_stream *s) const { deflateEnd(s); }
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

// True when the stream ends cleanly without producing another byte.
bool EndsWithoutMoreOutput(z_stream &s, const uint8_t *&next, const uint8_t *end)
{
    uint8_t spare = 0;
    for (;;) {
        TopUpInput(s, next, end);
        s.next_out = &spare;
        s.avail_out = 1;
        const int rc = inflate(&s, Z_NO_FLUSH);
        if (s.avail_out == 0)
            return false;
        if (rc == Z_STREAM_END)
            return true;
        // Without progress only fresh input can help.
        if (rc != Z_OK && !(rc == Z_BUF_ERROR && s.avail_in == 0 && next != end))
            return false;
    }
}

} // namespace

bool InflateStream(const uint8_t *in, const uint8_t *in_end, int64_t capacity,
                   std::vector<uint8_t> &out)
{
    out.clear();
    z_stream s{};
    if (inflateInit(&s) != Z_OK)
        return false;
    std::unique_ptr<z_stream, InflateEnd> guard(&s);
    const uint8_t *next = in;
    auto fail = [&out] {
        std::vector<uint8_t>().swap(out);
        return false;
    };

    // The first output goes to the stack: false candidates almost always
    // fail within their first bytes, and no memory is taken for them.
    std::array<uint8_t, 64 * 1024> first;
    const auto firstRoom = static_cast<size_t>(std::min<int64_t>(int64_t(first.size()), capacity));
    s.next_out = first.data();
    s.avail_out = static_cast<uInt>(firstRoom);
    int rc = InflateUntilFull(s, next, in_end);
    if (rc < 0)
        return false;
    int64_t produced = static_cast<int64_t>(firstRoom - s.avail_out);
    if (rc != Z_STREAM_END && produced >= capacity && !EndsWithoutMoreOutput(s, next, in_end))
        return false;
    if (rc == Z_STREAM_END || produced >= capacity) {
        out.assign(first.data(), first.data() + produced);
        return true;
    }

    // A stream that got this far is real. Reserving the declared length
    // only takes address space; pages are touched step by step as output
    // arrives, so memory follows what the stream holds.
    try {
        out.reserve(static_cast<size_t>(capacity));
    } catch (const std::bad_alloc &) {
        return fail();
    }
    out.assign(first.data(), first.data() + produced);
    constexpr int64_t kStep = int64_t{1} << 20;
    while (rc != Z_STREAM_END) {
        if (produced >= capacity) {
            if (!EndsWithoutMoreOutput(s, next, in_end))
                return fail();
            break;
        }
        const int64_t step = std::min(kStep, capacity - produced);
        out.resize(static_cast<size_t>(produced + step));  // within the reserve: no move
        s.next_out = out.data() + produced;
        s.avail_out = static_cast<uInt>(step);
        rc = InflateUntilFull(s, next, in_end);
        if (rc < 0)
            return fail();
        produced += step - static_cast<int64_t>(s.avail_out);
    }
    out.resize(static_cast<size_t>(produced));
    return true;
}

bool DeflateStream(const uint8_t *data, size_t length,
                   const std::function<bool(const uint8_t *, size_t)> &write)
{
    z_stream s{};
    if (deflateInit(&s, Z_DEFAULT_COMPRESSION) != Z_OK)
        return false;
    std::unique_ptr<z_stream, DeflateEnd> guard(&s);
    std::vector<uint8_t> chunk(kChunk);
    const uint8_t *next = data;
    const uint8_t *end = data + length;
    for (;;) {
        TopUpInput(s, next, end);
        const int flush = (s.avail_in == 0 && next == end) ? Z_FINISH : Z_NO_FLUSH;
        s.next_out = chunk.data();
        s.avail_out = static_cast<uInt>(chunk.size());
        const int rc = deflate(&s, flush);
        if (rc == Z_STREAM_ERROR)
            return false;
        const size_t got = chunk.size() - s.avail_out;
        if (got > 0 && !write(chunk.data(), got))
            return false;
        if (rc == Z_STREAM_END)
            return true;
    }
}

} // namespace torvane
