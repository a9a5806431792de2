#include "movies/FileReference.h"

#include <QSet>
#include <QStringDecoder>
#include <QUrl>

namespace torvane {

namespace {

// Files a movie loads: movies, data, pictures, sound and video.
const QSet<QString> &ReferenceExtensions()
{
    static const QSet<QString> extensions{
        QStringLiteral("swf"), QStringLiteral("spl"), QStringLiteral("xml"), QStringLiteral("txt"),
        QStringLiteral("json"), QStringLiteral("css"), QStringLiteral("html"), QStringLiteral("htm"),
        QStringLiteral("dat"), QStringLiteral("bin"), QStringLiteral("csv"), QStringLiteral("ini"),
        QStringLiteral("cfg"), QStringLiteral("flv"), QStringLiteral("f4v"), QStringLiteral("mp4"),
        QStringLiteral("m4v"), QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("aac"),
        QStringLiteral("wav"), QStringLiteral("ogg"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
        QStringLiteral("png"), QStringLiteral("gif"), QStringLiteral("bmp"),
    };
    return extensions;
}

QString Extension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    const qsizetype slash = name.lastIndexOf(u'/');
    // A name of only an extension (".swf") is a piece of code building one.
    if (dot <= slash + 1)
        return {};
    return name.mid(dot + 1).toLower();
}

// A scheme before ":" (http, javascript, asfunction, mailto, a drive
// letter): anything but http(s) names no file we could hold.
bool HasScheme(const QString &text)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon <= 0)
        return false;
    for (qsizetype i = 0; i < colon; ++i) {
        const QChar c = text[i];
        if (!(c.isLetterOrNumber() || c == u'+' || c == u'.' || c == u'-'))
            return false;
    }
    return true;
}

// "a/./b/../c" read as "a/c"; a leading "../" stays (the caller decides
// how far up it may go).
QString CleanRelative(const QString &path)
{
    QStringList kept;
    for (const QString &step : path.split(u'/', Qt::SkipEmptyParts)) {
        if (step == u".")
            continue;
        if (step == u".." && !kept.isEmpty() && kept.last() != u"..")
            kept.removeLast();
        else
            kept.append(step);
    }
    return kept.join(u'/');
}

bool HoldsControlCharacters(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

// Characters that end an unquoted word of a text file.
bool EndsWord(char c)
{
    return static_cast<unsigned char>(c) <= 0x20 || QByteArrayView("\"'<>()=,;{}[]|`").contains(c);
}

} // namespace

std::optional<FileReference> ReadFileReference(const QString &text)
{
    const QString written = text.trimmed();
    if (written.isEmpty() || written.size() > 1024 || HoldsControlCharacters(written))
        return std::nullopt;
    QString path = written;
    path.replace(u'\\', u'/');
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (path[i] == u'?' || path[i] == u'#') {
            path.truncate(i);
            break;
        }
    }
    const bool remote = path.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)
                        || path.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
    if (!remote && (HasScheme(path) || path.startsWith(u'/')))
        return std::nullopt;
    if (!ReferenceExtensions().contains(Extension(path)))
        return std::nullopt;
    if (remote)
        return FileReference{written, QString(), true};
    path = CleanRelative(path.contains(u'%') ? QUrl::fromPercentEncoding(path.toUtf8()) : path);
    if (path.isEmpty())
        return std::nullopt;
    return FileReference{written, path, false};
}

QString CodeStringText(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

QStringList ReferencesAmong(const QList<QByteArray> &strings)
{
    QStringList references;
    for (const QByteArray &bytes : strings) {
        const QString text = CodeStringText(bytes);
        if (ReadFileReference(text) && !references.contains(text))
            references.append(text);
    }
    return references;
}

bool IsTextFileName(const QString &name)
{
    static const QSet<QString> text{QStringLiteral("xml"), QStringLiteral("txt"), QStringLiteral("json"),
                                    QStringLiteral("css"), QStringLiteral("html"), QStringLiteral("htm")};
    return text.contains(Extension(name));
}

bool IsMovieFileName(const QString &name)
{
    return Extension(name) == u"swf";
}

QStringList ReferencesInText(QByteArrayView text)
{
    QStringList references;
    QSet<QString> seen;
    const auto keep = [&](QByteArrayView word) {
        const QString candidate = CodeStringText(word);
        if (seen.contains(candidate) || !ReadFileReference(candidate))
            return false;
        seen.insert(candidate);
        references.append(candidate);
        return true;
    };
    qsizetype i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            // A quoted name may hold spaces; its words are not read again.
            qsizetype close = i + 1;
            while (close < text.size() && text[close] != c && text[close] != '\n')
                ++close;
            if (close < text.size() && text[close] == c && keep(text.sliced(i + 1, close - i - 1))) {
                i = close + 1;
                continue;
            }
            ++i;
            continue;
        }
        if (EndsWord(c)) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && !EndsWord(text[end]))
            ++end;
        keep(text.sliced(i, end - i));
        i = end;
    }
    return references;
}

} // namespace torvane
