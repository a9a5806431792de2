#pragma once
// An HTTP body decoded by its Content-Encoding (gzip, deflate, br, or
// several of them in turn) piece by piece: each piece of the stored body
// goes in, the decoded bytes go on to a sink as they come out.

#include "common/ByteView.h"
#include "containers/MemberByteSink.h"

#include <QByteArrayView>
#include <QString>

#include <memory>
#include <vector>

namespace torvane {

class ContentDecoding {
public:
    // The decoders for `contentEncoding` as the header gives it
    // ("gzip", "br", "deflate, gzip", "identity" or empty for none);
    // known() is false when it names one we do not read.
    explicit ContentDecoding(QByteArrayView contentEncoding);
    ~ContentDecoding();
    ContentDecoding(const ContentDecoding &) = delete;
    ContentDecoding &operator=(const ContentDecoding &) = delete;

    bool known() const { return m_known; }
    // True when the body is stored as it is.
    bool identity() const { return m_stages.empty(); }

    // Decodes the next piece of the body into `sink`. False when the
    // data is broken (error() says how) or the sink wants no more
    // (stopped()).
    bool feed(ByteView piece, MemberByteSink &sink);
    // After the last piece: false (with error()) when the compressed data
    // had not ended.
    bool finish();

    bool stopped() const { return m_stopped; }
    const QString &error() const { return m_error; }

    class Stage;

private:
    bool m_known = true;
    bool m_stopped = false;
    QString m_error;
    // In the order they undo the encodings: the last one applied first.
    std::vector<std::unique_ptr<Stage>> m_stages;
};

} // namespace torvane
