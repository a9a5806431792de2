#include "movies/LzmaStreams.h"

#include "common/ByteView.h"
#include "common/PrefaultPages.h"
#include "common/StopRequest.h"

#include <lzma.h>

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <optional>

namespace torvane {

namespace {

struct LzmaEnd {
    void operator()(lzma_stream *s) const { lzma_end(s); }
};

constexpr size_t kFirstOutput = 64 * 1024;
constexpr int64_t kStep = int64_t{1} << 20;

// lc, lp and pb packed into one byte as (pb * 5 + lp) * 9 + lc.
constexpr unsigned kLargestPackedByte = 9 * 5 * 5 - 1;

std::optional<lzma_options_lzma> ReadProperties(const uint8_t properties[5])
{
    const ByteView view(properties, 5);
    const unsigned packed = *view.u8(0);
    const uint32_t dictionary = *view.u32(1);
    if (packed > kLargestPackedByte || dictionary > kLargestLzmaDictionary)
        return std::nullopt;
    lzma_options_lzma options{};
    options.lc = packed % 9;
    options.lp = (packed / 9) % 5;
    options.pb = packed / 45;
    options.dict_size = dictionary;
    if (options.lc + options.lp > LZMA_LCLP_MAX)
        return std::nullopt;
    return options;
}

class Decoder {
public:
    // A dictionary larger than the body is never used past the body's
    // length, so `dictionary_cap` trims it at no cost to the output.
    bool start(lzma_options_lzma options, int64_t body_length, int64_t dictionary_cap,
               const uint8_t *in, const uint8_t *in_end)
    {
        options.dict_size = static_cast<uint32_t>(std::max<int64_t>(
            std::min<int64_t>(options.dict_size, dictionary_cap), LZMA_DICT_SIZE_MIN));
        // The length is known; an end marker right after it is allowed.
        options.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
        options.ext_size_low = static_cast<uint32_t>(body_length);
        options.ext_size_high = static_cast<uint32_t>(uint64_t(body_length) >> 32);
        const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options},
                                       {LZMA_VLI_UNKNOWN, nullptr}};
        m_guard.reset();
        m_stream = LZMA_STREAM_INIT;
        if (lzma_raw_decoder(&m_stream, filters) != LZMA_OK)
            return false;
        m_guard.reset(&m_stream);
        m_stream.next_in = in;
        m_stream.avail_in = static_cast<size_t>(in_end - in);
        return true;
    }

    // Decodes into [out, out + room): LZMA_STREAM_END when the body ended,
    // LZMA_OK when the room is full first, anything else on failure.
    lzma_ret fill(uint8_t *out, size_t room)
    {
        m_stream.next_out = out;
        m_stream.avail_out = room;
        for (;;) {
            // All input is there from the start: a stream that wants more
            // is cut off, which LZMA_FINISH reports as LZMA_BUF_ERROR.
            const lzma_ret rc = lzma_code(&m_stream, LZMA_FINISH);
            if (rc != LZMA_OK || m_stream.avail_out == 0)
                return rc;
        }
    }

    int64_t produced() const { return static_cast<int64_t>(m_stream.total_out); }
    int64_t consumed() const { return static_cast<int64_t>(m_stream.total_in); }

private:
    lzma_stream m_stream = LZMA_STREAM_INIT;
    std::unique_ptr<lzma_stream, LzmaEnd> m_guard;
};

} // namespace

bool LzmaPropertiesUsable(const uint8_t properties[5])
{
    return ReadProperties(properties).has_value();
}

DecodeResult DecodeLzmaBody(const uint8_t properties[5], const uint8_t *in, const uint8_t *in_end,
                            int64_t body_length, int64_t capacity, std::vector<uint8_t> &out)
{
    out.clear();
    DecodeResult result;
    const std::optional<lzma_options_lzma> options = ReadProperties(properties);
    if (!options || body_length < 0 || !in || in_end < in)
        return result;
    // Output beyond the body never comes: the decoder stops at its length.
    const int64_t room = std::min(capacity, body_length);
    Decoder decoder;
    auto finish = [&](lzma_ret rc, Decoder &d) {
        result.produced = d.produced();
        if (rc == LZMA_STREAM_END) {
            result.status = DecodeStatus::Complete;
            result.consumed = d.consumed();
        } else if (rc == LZMA_OK || (rc == LZMA_DATA_ERROR && d.produced() == body_length)) {
            // The room ran out before the body did, or the stream goes on
            // past the whole body where only an end marker may follow.
            result.status = DecodeStatus::OverCapacity;
        } else {
            result.status = DecodeStatus::Damaged;
        }
        if (result.status != DecodeStatus::Complete)
            std::vector<uint8_t>().swap(out);
        return result;
    };

    // A first piece with a dictionary no larger than itself: distances in
    // it cannot reach further back, and false candidates fail here without
    // taking memory.
    std::array<uint8_t, kFirstOutput> first;
    const auto firstRoom = static_cast<size_t>(std::min<int64_t>(int64_t(first.size()), room));
    if (!decoder.start(*options, body_length, int64_t(first.size()), in, in_end))
        return result;
    lzma_ret rc = decoder.fill(first.data(), firstRoom);
    if (rc == LZMA_STREAM_END) {
        out.assign(first.data(), first.data() + decoder.produced());
        return finish(rc, decoder);
    }
    // At the room's end a whole body still has to say it is done.
    if (rc == LZMA_OK && int64_t(firstRoom) == body_length) {
        rc = decoder.fill(first.data(), 0);
        if (rc == LZMA_STREAM_END)
            out.assign(first.data(), first.data() + firstRoom);
        return finish(rc == LZMA_OK ? LZMA_DATA_ERROR : rc, decoder);
    }
    if (rc != LZMA_OK || int64_t(firstRoom) == room)
        return finish(rc, decoder);

    // A stream that got this far is real: decode it again from the start
    // with its own dictionary. Reserving the room takes address space only;
    // pages are touched as output arrives.
    Decoder full;
    if (!full.start(*options, body_length, body_length, in, in_end))
        return finish(LZMA_MEM_ERROR, full);
    try {
        out.reserve(static_cast<size_t>(room));
    } catch (const std::bad_alloc &) {
        return finish(LZMA_OK, full);
    }
    int64_t produced = 0;
    rc = LZMA_OK;
    while (rc == LZMA_OK && produced < room) {
        if (StopRequested())
            return finish(LZMA_PROG_ERROR, full);
        const int64_t step = std::min(kStep, room - produced);
        PrefaultForWriting(out.data() + produced, static_cast<size_t>(step));
        out.resize(static_cast<size_t>(produced + step));  // within the reserve: no move
        rc = full.fill(out.data() + produced, static_cast<size_t>(step));
        produced = full.produced();
    }
    out.resize(static_cast<size_t>(produced));
    if (rc == LZMA_OK && produced == body_length)
        rc = full.fill(out.data() + produced, 0);
    return finish(rc, full);
}

namespace {

// Decodes with `filters` into `out`, in steps, up to `capacity` bytes.
// Complete when the decoder says the stream ended, or, with
// `endsWithInput`, when the input ran out with no more output to come.
DecodeResult DecodeRaw(const lzma_filter *filters, const uint8_t *in, const uint8_t *in_end, int64_t capacity,
                       bool endsWithInput, std::vector<uint8_t> &out)
{
    out.clear();
    DecodeResult result;
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_decoder(&stream, filters) != LZMA_OK)
        return result;
    const std::unique_ptr<lzma_stream, LzmaEnd> guard(&stream);
    stream.next_in = in;
    stream.avail_in = static_cast<size_t>(in_end - in);
    lzma_ret rc = LZMA_OK;
    while (rc == LZMA_OK) {
        const auto produced = static_cast<int64_t>(stream.total_out);
        if (produced >= capacity || StopRequested()) {
            result.status = DecodeStatus::OverCapacity;
            break;
        }
        const int64_t step = std::min(kStep, capacity - produced);
        out.resize(static_cast<size_t>(produced + step));
        stream.next_out = out.data() + produced;
        stream.avail_out = static_cast<size_t>(step);
        rc = lzma_code(&stream, LZMA_FINISH);
        if (rc == LZMA_STREAM_END || (endsWithInput && rc == LZMA_BUF_ERROR && stream.avail_in == 0))
            result.status = DecodeStatus::Complete;
    }
    result.produced = static_cast<int64_t>(stream.total_out);
    result.consumed = static_cast<int64_t>(stream.total_in);
    out.resize(static_cast<size_t>(result.produced));
    if (result.status != DecodeStatus::Complete)
        std::vector<uint8_t>().swap(out);
    return result;
}

} // namespace

DecodeResult DecodeLzmaToItsEnd(const uint8_t properties[5], const uint8_t *in, const uint8_t *in_end,
                                int64_t capacity, std::vector<uint8_t> &out)
{
    out.clear();
    std::optional<lzma_options_lzma> options = ReadProperties(properties);
    if (!options || !in || in_end < in || capacity < 0)
        return {};
    options->dict_size = std::max<uint32_t>(options->dict_size, LZMA_DICT_SIZE_MIN);
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &*options}, {LZMA_VLI_UNKNOWN, nullptr}};
    // Without an end marker the data simply runs out: no more output can
    // come, which is its end.
    return DecodeRaw(filters, in, in_end, capacity, true, out);
}

DecodeResult DecodeLzmaOfKnownLength(const uint8_t properties[5], const uint8_t *in, const uint8_t *in_end,
                                     int64_t body_length, int64_t capacity, std::vector<uint8_t> &out)
{
    out.clear();
    std::optional<lzma_options_lzma> options = ReadProperties(properties);
    if (!options || !in || in_end < in || capacity < 0 || body_length < 0)
        return {};
    options->dict_size = static_cast<uint32_t>(
        std::max<int64_t>(std::min<int64_t>(options->dict_size, body_length), LZMA_DICT_SIZE_MIN));
    // No end marker: the decoder stops at the length, and only where the
    // range coder's bytes end, so `consumed` is the data's own length.
    options->ext_flags = 0;
    options->ext_size_low = static_cast<uint32_t>(body_length);
    options->ext_size_high = static_cast<uint32_t>(uint64_t(body_length) >> 32);
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &*options}, {LZMA_VLI_UNKNOWN, nullptr}};
    return DecodeRaw(filters, in, in_end, std::min(capacity, body_length + 1), false, out);
}

} // namespace torvane
