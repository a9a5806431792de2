#include "movies/LyingLzmaHeader.h"

#include "common/ByteView.h"
#include "movies/HarmanKey.h"
#include "movies/LzmaStreams.h"
#include "movies/MovieKind.h"
#include "movies/MovieRecord.h"

#include <QStringList>

#include <limits>

namespace torvane {

namespace {

// Output a stream must give before it counts as real when it runs out:
// chance bytes fail well before.
constexpr int64_t kRealStreamOutput = 4096;

DecodeResult Decode(const uint8_t *signature, const uint8_t *end, LzmaDataEnd until, uint32_t stated,
                    uint32_t statedData, int64_t room, std::vector<uint8_t> &body)
{
    const uint8_t *properties = signature + 12;
    const uint8_t *data = signature + kLzmaHeaderLength;
    switch (until) {
    case LzmaDataEnd::AtStatedLength:
        if (int64_t{stated} < kFileHeaderLength)
            return {};
        return DecodeLzmaOfKnownLength(properties, data, end, int64_t{stated} - kFileHeaderLength, room, body);
    case LzmaDataEnd::AtStatedDataLength:
        if (int64_t{statedData} > end - data)
            return {};
        return DecodeLzmaToItsEnd(properties, data, data + statedData, room, body);
    case LzmaDataEnd::AtBytesEnd:
        break;
    }
    return DecodeLzmaToItsEnd(properties, data, end, room, body);
}

} // namespace

bool MayLieAboutItsLength(uint8_t first_letter, bool longer_than_declared, int64_t produced)
{
    return CompressionOfSignature(first_letter) == MovieCompression::Lzma
           && (longer_than_declared || produced >= kRealStreamOutput);
}

std::optional<CorrectedLzmaMovie> CorrectLzmaHeader(const uint8_t *signature, const uint8_t *end, LzmaDataEnd until,
                                                    int64_t capacity, int64_t &produced)
{
    produced = 0;
    if (!signature || end - signature < kLzmaHeaderLength)
        return std::nullopt;
    const ByteView view(signature, end - signature);
    const uint32_t stated = *view.u32(4);
    const uint32_t statedData = *view.u32(8);
    const int64_t room = std::min<int64_t>(capacity, std::numeric_limits<int32_t>::max() - kFileHeaderLength);
    std::vector<uint8_t> body;
    const DecodeResult result = Decode(signature, end, until, stated, statedData, room, body);
    produced = result.produced;
    if (result.status != DecodeStatus::Complete)
        return std::nullopt;
    CorrectedLzmaMovie corrected;
    corrected.statedLength = stated;
    corrected.length = static_cast<uint32_t>(kFileHeaderLength + result.produced);
    corrected.statedData = statedData;
    corrected.data = static_cast<uint32_t>(result.consumed);
    if (corrected.length == stated && corrected.data == statedData)
        return std::nullopt;
    const uint8_t *data = signature + kLzmaHeaderLength;
    corrected.movie.assign(signature, data + corrected.data);
    StoreWord(corrected.movie.data() + 4, corrected.length);
    StoreWord(corrected.movie.data() + 8, corrected.data);
    return corrected;
}

QString LyingHeaderWarning(const CorrectedLzmaMovie &corrected)
{
    QStringList stated;
    QStringList actual;
    if (corrected.length != corrected.statedLength) {
        stated.append(QStringLiteral("an uncompressed length of %1 bytes").arg(corrected.statedLength));
        actual.append(QStringLiteral("decode to %1").arg(corrected.length));
    }
    if (corrected.data != corrected.statedData) {
        stated.append(QStringLiteral("%1 bytes of LZMA data").arg(corrected.statedData));
        actual.append(QStringLiteral("end after %1 bytes").arg(corrected.data));
    }
    return QStringLiteral("the header states %1; the LZMA data %2")
        .arg(stated.join(QStringLiteral(" and ")), actual.join(QStringLiteral(" and ")));
}

} // namespace torvane
