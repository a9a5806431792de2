#include "cli/NameEscaping.h"

#include "common/PathBytes.h"

#include <QStringList>

#include <utility>

namespace torvane::cli {

namespace {

// What the terminal acts on or reorders rather than shows: C0, DEL and C1
// controls, the bidirectional marks, embeddings, overrides and isolates,
// and the line and paragraph separators.
bool IsUnprintable(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F
           || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool IsRawByte(char16_t c)
{
    return c >= 0xDC80 && c <= 0xDCFF;
}

QString Octal(unsigned char byte)
{
    return QStringLiteral("\\%1").arg(byte, 3, 8, QLatin1Char('0'));
}

// The short escapes a shell's $'...' knows; every other control byte is
// written in octal.
constexpr std::pair<char16_t, const char *> kShortEscapes[] = {
    {u'\n', "\\n"}, {u'\t', "\\t"}, {u'\r', "\\r"}, {u'\a', "\\a"},   {u'\b', "\\b"},
    {u'\f', "\\f"}, {u'\v', "\\v"}, {0x1B, "\\e"},  {u'\\', "\\\\"}, {u'\'', "\\'"},
};

QString EscapedAscii(char16_t c)
{
    for (const auto &[character, escape] : kShortEscapes) {
        if (character == c)
            return QLatin1String(escape);
    }
    return Octal(static_cast<unsigned char>(c));
}

// The $'...' form, whatever the name holds.
QString Quoted(const QString &name)
{
    QString out = QStringLiteral("$'");
    for (qsizetype i = 0; i < name.size();) {
        const char16_t unit = name.at(i).unicode();
        const bool pair = QChar::isHighSurrogate(unit) && i + 1 < name.size() && name.at(i + 1).isLowSurrogate();
        const qsizetype length = pair ? 2 : 1;
        const char32_t c = pair ? QChar::surrogateToUcs4(unit, name.at(i + 1).unicode()) : unit;
        if (IsRawByte(unit)) {
            out += Octal(static_cast<unsigned char>(unit - 0xDC00));
        } else if (c < 0x80 && (IsUnprintable(c) || c == u'\\' || c == u'\'')) {
            out += EscapedAscii(unit);
        } else if (IsUnprintable(c)) {
            for (const char byte : name.mid(i, length).toUtf8())
                out += Octal(static_cast<unsigned char>(byte));
        } else {
            out += name.mid(i, length);
        }
        i += length;
    }
    return out + QLatin1Char('\'');
}

} // namespace

bool PrintsAsItself(const QString &text)
{
    // Every character that does not print as itself lies in the first plane,
    // and a raw byte is a lone surrogate: units are enough.
    for (const QChar unit : text) {
        if (IsUnprintable(unit.unicode()) || IsRawByte(unit.unicode()))
            return false;
    }
    return true;
}

QString EscapeName(const QString &name)
{
    return PrintsAsItself(name) ? name : Quoted(name);
}

QString JsonName(const QString &name)
{
    return PathHasRawBytes(name) || name.startsWith(QStringLiteral("$'")) ? Quoted(name) : name;
}

QString QuotedName(const QString &name)
{
    return PrintsAsItself(name) ? u'"' + name + u'"' : EscapeName(name);
}

QString EscapeText(const QString &text)
{
    if (PrintsAsItself(text))
        return text;
    QStringList words = text.split(u' ');
    for (QString &word : words)
        word = EscapeName(word);
    return words.join(u' ');
}

} // namespace torvane::cli
