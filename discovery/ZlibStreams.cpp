#include "discovery/ZlibStreams.h"

#include <zlib.h>

#include <algorithm>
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
    // Output goes into pieces first, so memory follows what the stream
    // really holds and not what a header claims; false candidates almost
    // always fail within their first bytes.
    constexpr size_t kPiece = size_t{1} << 20;
    std::vector<std::unique_ptr<uint8_t[]>> pieces;
    const uint8_t *next = in;
    int64_t produced = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (produced >= capacity) {
            // Full: the stream may still end without another byte.
            if (!EndsWithoutMoreOutput(s, next, in_end))
                return false;
            break;
        }
        const auto room = static_cast<size_t>(std::min<int64_t>(kPiece, capacity - produced));
        pieces.push_back(std::make_unique_for_overwrite<uint8_t[]>(room));
        s.next_out = pieces.back().get();
        s.avail_out = static_cast<uInt>(room);
        while (s.avail_out > 0) {
            TopUpInput(s, next, in_end);
            rc = inflate(&s, Z_NO_FLUSH);
            if (rc == Z_STREAM_END)
                break;
            if (rc == Z_BUF_ERROR && s.avail_in == 0 && next == in_end)
                return false;  // the input ended inside the stream
            if (rc != Z_OK && rc != Z_BUF_ERROR)
                return false;  // damaged, or no zlib stream at all
        }
        produced += static_cast<int64_t>(room - s.avail_out);
    }
    // Gather the pieces, releasing each once copied, so the peak stays near
    // one copy of the body.
    out.reserve(static_cast<size_t>(produced));
    int64_t left = produced;
    for (auto &piece : pieces) {
        const auto n = static_cast<size_t>(std::min<int64_t>(left, kPiece));
        out.insert(out.end(), piece.get(), piece.get() + n);
        piece.reset();
        left -= static_cast<int64_t>(n);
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
