#pragma once
// What a browser cache entry's key and response head say: the address
// the body was served from, and the header lines about it.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace torvane {

// `text` when it is an absolute URL ("scheme:" and more, no space);
// else empty.
QString AbsoluteUrl(QByteArrayView text);

// The URL of a Firefox cache2 key: the tags before it ("a,", "p,",
// "O^partitionKey=...,", "~1234,") end at the ':' that leads the URL.
// Empty when the key holds no absolute URL.
QString FirefoxKeyUrl(QByteArrayView key);

// The URL of a Chromium cache key: the last of the words a partitioned
// key holds ("1/0/_dk_<site> <site> <url>"), without the "1/0/" and
// "_dk_" prefixes. Empty when the key holds no absolute URL.
QString ChromiumKeyUrl(QByteArrayView key);

// The file name an address gives its content: its path's last segment,
// decoded; empty when the path ends in '/'.
QString UrlFileName(const QString &url);

// The value of the header line `name` (compared without case) in a
// response head, whose lines end in CR LF, LF or NUL; empty when none.
QByteArray HttpHeaderValue(QByteArrayView head, QByteArrayView name);

} // namespace torvane
