#pragma once
// An HTTP body as a cache stored it: read piece by piece and decoded by
// its Content-Encoding on the way to a sink, under the member's cap.

#include "containers/MemberByteSink.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <functional>

namespace torvane {

// Reads `count` bytes at `at` of the stored body into `into`; false when
// they cannot all be read.
using StoredBodyReader = std::function<bool(int64_t at, char *into, int64_t count)>;

// The `length` stored bytes, decoded, handed to `sink`: false (with
// `error`) when they cannot be read or decoded, or decode to more than
// `cap` bytes; true once all are handed over or the sink wants no more.
bool StreamStoredBody(const StoredBodyReader &read, int64_t length, QByteArrayView contentEncoding, int64_t cap,
                      MemberByteSink &sink, QString &error);

} // namespace torvane
