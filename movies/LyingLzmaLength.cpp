#include "movies/LyingLzmaLength.h"

#include "common/ByteView.h"
#include "movies/HarmanKey.h"
#include "movies/LzmaStreams.h"
#include "movies/MovieKind.h"
#include "movies/MovieRecord.h"

#include <limits>

namespace torvane {

namespace {

// Output a stream must give before it counts as real when it runs out:
// chance bytes fail well before.
constexpr int64_t kRealStreamOutput = 4096;

} // namespace

bool MayLieAboutItsLength(uint8_t first_letter, bool longer_than_declared, int64_t produced)
{
    return CompressionOfSignature(first_letter) == MovieCompression::Lzma
           && (longer_than_declared || produced >= kRealStreamOutput);
}

std::optional<CorrectedLzmaMovie> CorrectLzmaLength(const uint8_t *signature, const uint8_t *end, int64_t capacity,
                                                    int64_t &produced)
{
    produced = 0;
    const ByteView view(signature, end - signature);
    const std::optional<uint32_t> stated = view.u32(4);
    const std::optional<uint32_t> packed = view.u32(8);
    if (!stated || !packed || !view.has(kLzmaHeaderLength, *packed))
        return std::nullopt;
    const uint8_t *data = signature + kLzmaHeaderLength;
    const int64_t room = std::min<int64_t>(capacity, std::numeric_limits<int32_t>::max() - kFileHeaderLength);
    std::vector<uint8_t> body;
    const DecodeResult result = DecodeLzmaToItsEnd(signature + 12, data, data + *packed, room, body);
    produced = result.produced;
    const int64_t actual = kFileHeaderLength + result.produced;
    if (result.status != DecodeStatus::Complete || actual == *stated)
        return std::nullopt;
    CorrectedLzmaMovie corrected;
    corrected.stated = *stated;
    corrected.actual = static_cast<uint32_t>(actual);
    corrected.movie.assign(signature, data + *packed);
    StoreWord(corrected.movie.data() + 4, corrected.actual);
    return corrected;
}

QString LyingLengthWarning(const CorrectedLzmaMovie &corrected)
{
    return QStringLiteral("the header states an uncompressed length of %1 bytes; the LZMA data decode to %2")
        .arg(corrected.stated)
        .arg(corrected.actual);
}

} // namespace torvane
