/*
 * Pulls a stored body through a reader callback in pieces, feeds each to a decoder and passes the
 * output through a capped sink. An unknown encoding is refused before anything is read, and the
 * decoder is finished only after all the stored bytes have been fed.
 */
#include "containers/StoredBody.h"

#include "containers/ContentDecoding.h"
#include "containers/MemberSinks.h"

#include <algorithm>
#include <vector>

namespace torvane {

namespace {

constexpr int64_t kBodyPiece = 256 * 1024;

} // namespace

bool StreamStoredBody(const StoredBodyReader &read, int64_t length, QByteArrayView contentEncoding, int64_t cap,
                      MemberByteSink &sink, QString &error)
{
    ContentDecoding decoding{contentEncoding};
    if (!decoding.known()) {
        error = QStringLiteral("the body cannot be decoded: %1").arg(decoding.error());
        return false;
    }
    CappedSink capped(sink, cap);
    // A short body gets a buffer of its own size, and the minimum of 1 covers an empty one. A body
    // of 300000 bytes is read as 262144 and then 37856.
    std::vector<char> piece(static_cast<size_t>(std::min(kBodyPiece, std::max<int64_t>(length, 1))));
    for (int64_t done = 0; done < length;) {
        const int64_t want = std::min<int64_t>(static_cast<int64_t>(piece.size()), length - done);
        if (!read(done, piece.data(), want)) {
            error = QStringLiteral("the body cannot be read");
            return false;
        }
        done += want;
        if (decoding.feed(ByteView(reinterpret_cast<const uint8_t *>(piece.data()), want), capped))
            continue;
        // A refused feed has three causes, told apart in this order: the cap was passed, the sink
        // wants no more, which counts as success, or the data is damaged.
        if (capped.over()) {
            error = QStringLiteral("the body decodes to more than the limit of %1 bytes").arg(cap);
            return false;
        }
        if (capped.stopped())
            return true;
        error = QStringLiteral("the body cannot be decoded: %1").arg(decoding.error());
        return false;
    }
    // An empty body skips the loop and still comes through here.
    if (!decoding.finish()) {
        error = QStringLiteral("the body cannot be decoded: %1").arg(decoding.error());
        return false;
    }
    return true;
}

} // namespace torvane
