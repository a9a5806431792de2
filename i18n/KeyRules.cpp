/*
 * Text rules shared by table loading and lookup, so that both sides of a translation reduce to
 * comparable keys. The functions hold no state and work on single UTF-16 units.
 */
#include "i18n/KeyRules.h"

namespace torvane {

QString UnescapeText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\\') {
            out.append(c);
            continue;
        }
        // Stepping past the backslash consumes the escaped character too, so two backslashes
        // followed by n give one backslash and a plain n, not a line feed.
        if (++i == text.size())
            break;
        switch (text.at(i).unicode()) {
        case u'n': out.append(u'\n'); break;
        case u'r': out.append(u'\r'); break;
        case u't': out.append(u'\t'); break;
        default: out.append(text.at(i)); break;
        }
    }
    return out;
}

QString NormalizeKey(const QString &text)
{
    QString out = text;
    out.remove(u'&');
    out.remove(u' ');
    out.remove(u'\n');
    out.remove(u'\r');
    out.remove(u'\t');
    return out;
}

namespace {
char16_t FoldAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
}
} // namespace

bool EqualsIgnoringAsciiCase(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // Folding leaves units outside A-Z alone, so Ä and ä stay different.
        if (FoldAscii(a.at(i).unicode()) != FoldAscii(b.at(i).unicode()))
            return false;
    }
    return true;
}

} // namespace torvane
