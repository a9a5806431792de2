#include "discovery/ZlibStreams.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>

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

// Runs the stream once; `sink` receives the output in pieces. Returns the
// bytes produced, or -1 when the stream is damaged, cut off, or would
// produce more than `capacity`.
template <typename Sink>
int64_t RunInflate(const uint8_t *in, const uint8_t *in_end, int64_t capacity, Sink &&sink)
{
    z_stream s{};
    if (inflateInit(&s) != Z_OK)
        return -1;
    std::unique_ptr<z_stream, InflateEnd> guard(&s);
    std::array<uint8_t, 64 * 1024> scratch;
    const uint8_t *next = in;
    int64_t produced = 0;
    for (;;) {
        TopUpInput(s, next, in_end);
        s.next_out = scratch.data();
        s.avail_out = static_cast<uInt>(scratch.size());
        const int rc = inflate(&s, Z_NO_FLUSH);
        const size_t got = scratch.size() - s.avail_out;
        if (got > 0) {
            if (static_cast<int64_t>(got) > capacity - produced)
                return -1;
            sink(scratch.data(), got, produced);
            produced += static_cast<int64_t>(got);
        }
        if (rc == Z_STREAM_END)
            return produced;
        if (rc == Z_BUF_ERROR && s.avail_in == 0 && next == in_end)
            return -1;  // the input ended inside the stream
        if (rc != Z_OK && rc != Z_BUF_ERROR)
            return -1;
    }
}

} // namespace

bool InflateStream(const uint8_t *in, const uint8_t *in_end, int64_t capacity,
                   std::vector<uint8_t> &out)
{
    out.clear();
    // The first run only measures, so that memory follows what the stream
    // really holds rather than what a header claims; false candidates almost
    // always fail within their first bytes.
    const int64_t length = RunInflate(in, in_end, capacity, [](const uint8_t *, size_t, int64_t) {});
    if (length < 0)
        return false;
    out.resize(static_cast<size_t>(length));
    const int64_t again = RunInflate(in, in_end, length, [&out](const uint8_t *p, size_t n, int64_t at) {
        std::copy(p, p + n, out.begin() + static_cast<std::ptrdiff_t>(at));
    });
    if (again != length) {
        out.clear();
        return false;
    }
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
