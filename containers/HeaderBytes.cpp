/*
 * Supplies header bytes in order, either straight from an archive part or through a liblzma
 * decoder stacked on another source. Callers pull with read(), and the decoder in turn pulls
 * packed input from the source it owns, one buffer at a time. Both ends of the decoder are limited
 * by declared lengths, which must be set before the first read because they start at zero. Reading
 * only moves forward, so skipping means reading and discarding.
 */
#include "containers/HeaderBytes.h"

#include <lzma.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace torvane {

namespace {

constexpr size_t kPiece = 64 * 1024;

// 7-Zip's coder ids.
constexpr uint64_t kCopy = 0x00;
constexpr uint64_t kLzma2 = 0x21;
constexpr uint64_t kLzma = 0x030101;

class LzmaHeaderBytes final : public HeaderBytes {
public:
    explicit LzmaHeaderBytes(std::unique_ptr<HeaderBytes> input) : m_input(std::move(input)), m_in(kPiece) {}
    ~LzmaHeaderBytes() override { lzma_end(&m_stream); }

    bool start(lzma_vli id, const std::vector<uint8_t> &properties, int64_t unpackSize)
    {
        // The filter list must end with LZMA_VLI_UNKNOWN. Decoding the properties allocates the
        // options, which are freed below once the decoder has been set up.
        lzma_filter filters[2] = {{id, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
        if (lzma_properties_decode(&filters[0], nullptr, properties.data(), properties.size()) != LZMA_OK)
            return false;
        // The dictionary a header claims is never needed past the header's
        // own size: a claim of 4 GiB would otherwise be allocated.
        auto *options = static_cast<lzma_options_lzma *>(filters[0].options);
        // A header of 3000 bytes claiming a 4 GiB dictionary gets 4096, liblzma's minimum; one of
        // 1 MiB gets 1 MiB.
        const int64_t enough = std::max<int64_t>(unpackSize, LZMA_DICT_SIZE_MIN);
        if (options->dict_size > enough)
            options->dict_size = static_cast<uint32_t>(enough);
        const bool ready = lzma_raw_decoder(&m_stream, filters) == LZMA_OK;
        std::free(filters[0].options);
        return ready;
    }

    bool read(uint8_t *out, int64_t count) override
    {
        // Never more than the header's declared size: a stream that runs
        // on past it would make a probe decode without end.
        if (count > m_outputLeft)
            return false;
        // Charged before decoding, so a read that fails midway is not credited back.
        m_outputLeft -= count;
        m_stream.next_out = out;
        m_stream.avail_out = static_cast<size_t>(count);
        while (m_stream.avail_out > 0) {
            if (m_stream.avail_in == 0) {
                // Packed input is capped as well: the last piece is whatever remains, and needing
                // more after that fails the read.
                const int64_t piece = std::min<int64_t>(kPiece, m_inputLeft);
                if (piece <= 0 || !m_input->read(m_in.data(), piece))
                    return false;
                m_inputLeft -= piece;
                m_stream.next_in = m_in.data();
                m_stream.avail_in = static_cast<size_t>(piece);
            }
            if (lzma_code(&m_stream, LZMA_RUN) != LZMA_OK)
                return false;
        }
        return true;
    }

    void setLengths(int64_t input, int64_t output)
    {
        m_inputLeft = input;
        m_outputLeft = output;
    }

private:
    std::unique_ptr<HeaderBytes> m_input;
    std::vector<uint8_t> m_in;
    int64_t m_inputLeft = 0;
    int64_t m_outputLeft = 0;
    // LZMA_STREAM_INIT makes lzma_end() in the destructor valid even if start() failed or was
    // never called.
    lzma_stream m_stream = LZMA_STREAM_INIT;
};

} // namespace

// Goes through read() so that it works on decoded bytes too, where no seeking is possible.
// Skipping 10000 bytes takes reads of 4096, 4096 and 1808.
bool HeaderBytes::skip(int64_t count)
{
    uint8_t scratch[4096];
    while (count > 0) {
        const int64_t piece = std::min<int64_t>(count, sizeof scratch);
        if (!read(scratch, piece))
            return false;
        count -= piece;
    }
    return true;
}

int HeaderBytes::byte()
{
    uint8_t value = 0;
    // The value is returned as an int, so a 0xFF byte comes back as 255 and stays distinct from
    // -1.
    return read(&value, 1) ? value : -1;
}

// A negative length is treated as an empty range. The part is held by reference and must outlive
// this object.
PartHeaderBytes::PartHeaderBytes(const ArchivePart &part, int64_t offset, int64_t length)
    : m_part(part)
    , m_next(offset)
    , m_end(offset + std::max<int64_t>(length, 0))
{
}

bool PartHeaderBytes::fill()
{
    const int64_t piece = std::min<int64_t>(kPiece, m_end - m_next);
    if (piece <= 0)
        return false;
    m_buffer.resize(static_cast<size_t>(piece));
    const PartRead got = m_part.readAt(m_next, m_buffer.data(), piece);
    if (!got.ok() || got.count <= 0)
        return false;
    // The part may return fewer bytes than asked for. The buffer shrinks to what came and m_next
    // advances by the same amount, so the next fill continues without a gap.
    m_buffer.resize(static_cast<size_t>(got.count));
    m_next += got.count;
    m_at = 0;
    return true;
}

// A request may span several fills. When the range runs out midway, the bytes already copied stay
// in `out` although the result is false.
bool PartHeaderBytes::read(uint8_t *out, int64_t count)
{
    while (count > 0) {
        if (m_at == m_buffer.size() && !fill())
            return false;
        const size_t piece = std::min<size_t>(static_cast<size_t>(count), m_buffer.size() - m_at);
        std::memcpy(out, m_buffer.data() + m_at, piece);
        m_at += piece;
        out += piece;
        count -= static_cast<int64_t>(piece);
    }
    return true;
}

std::unique_ptr<HeaderBytes> SevenZipHeaderDecoder(std::unique_ptr<HeaderBytes> input, int64_t inputLength,
                                                   uint64_t coder, const std::vector<uint8_t> &properties,
                                                   int64_t unpackSize)
{
    // Stored data needs no decoder: the input itself is handed back, and neither length is applied
    // to it here.
    if (coder == kCopy)
        return input;
    if (coder != kLzma && coder != kLzma2)
        return nullptr;
    auto decoder = std::make_unique<LzmaHeaderBytes>(std::move(input));
    decoder->setLengths(inputLength, unpackSize);
    // LZMA and LZMA2 encode their properties differently, so the filter id must match the coder.
    if (!decoder->start(coder == kLzma ? LZMA_FILTER_LZMA1 : LZMA_FILTER_LZMA2, properties, unpackSize))
        return nullptr;
    return decoder;
}

} // namespace torvane
