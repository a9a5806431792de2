/*
 * Takes browser cache keys apart to find the URL in them, and looks up lines in stored response
 * heads. Both key readers only strip what stands before the URL and leave the decision to
 * AbsoluteUrl(), so an empty string is the one sign of failure.
 */
#include "containers/CacheKeys.h"

#include <QUrl>

#include <cctype>

namespace torvane {

QString AbsoluteUrl(QByteArrayView text)
{
    qsizetype i = 0;
    while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '+' || text[i] == '-'
                               || text[i] == '.'))
        ++i;
    // The length test comes before text[i] is read, and also refuses a scheme with nothing after
    // its colon: "ab:" fails, "ab:c" passes.
    if (i == 0 || i + 1 >= text.size() || text[i] != ':' || !std::isalpha(static_cast<unsigned char>(text[0])))
        return QString();
    if (text.contains(' '))
        return QString();
    return QString::fromUtf8(text);
}

QString FirefoxKeyUrl(QByteArrayView key)
{
    qsizetype at = 0;
    while (at < key.size()) {
        // Only the first character of each tag is tested, so a colon inside a tag does not end the
        // search. In "a,p,:x:y" the positions tried are 0, 2 and 4, and "x:y" is left.
        if (key[at] == ':')
            return AbsoluteUrl(key.sliced(at + 1));
        const qsizetype comma = key.indexOf(',', at);
        if (comma < 0)
            return QString();
        at = comma + 1;
    }
    return QString();
}

QString ChromiumKeyUrl(QByteArrayView key)
{
    // Without a space lastIndexOf() gives -1, so the word is the whole key.
    QByteArrayView word = key.sliced(key.lastIndexOf(' ') + 1);
    // Prefixes are removed one at a time in whatever order they come: "1/0/_dk_x:y" becomes
    // "0/_dk_x:y", "_dk_x:y" and then "x:y". Each round shortens the word, so the loop ends.
    for (;;) {
        if (word.startsWith("_dk_")) {
            word = word.sliced(4);
            continue;
        }
        qsizetype digits = 0;
        while (digits < word.size() && std::isdigit(static_cast<unsigned char>(word[digits])))
            ++digits;
        if (digits == 0 || digits >= word.size() || word[digits] != '/')
            break;
        word = word.sliced(digits + 1);
    }
    return AbsoluteUrl(word);
}

QString UrlFileName(const QString &url)
{
    return QUrl(url).fileName(QUrl::FullyDecoded);
}

QByteArray HttpHeaderValue(QByteArrayView head, QByteArrayView name)
{
    qsizetype at = 0;
    while (at < head.size()) {
        qsizetype end = at;
        while (end < head.size() && head[end] != '\n' && head[end] != '\0')
            ++end;
        const QByteArrayView line = head.sliced(at, end - at);
        // The colon must follow the name directly, so looking for "Age" skips "Age-Limit: 5". The
        // first matching line wins, and trimmed() also drops the CR left by a CR LF ending.
        if (line.size() > name.size() && line[name.size()] == ':'
            && line.first(name.size()).compare(name, Qt::CaseInsensitive) == 0)
            return line.sliced(name.size() + 1).trimmed().toByteArray();
        at = end + 1;
    }
    return QByteArray();
}

} // namespace torvane
