/*
 * Formats a message in one pass over its text, taking arguments in order and by their own stored
 * type, so the letter after % never decides how a value is read.
 */
#include "output/PrintfFormat.h"

namespace torvane {

QString FormatArg::toText() const
{
    if (const auto *text = std::get_if<QString>(&m_value))
        return *text;
    return QString::number(std::get<long long>(m_value));
}

QString FormatPrintf(const QString &format, const QList<FormatArg> &args)
{
    QString out;
    out.reserve(format.size());
    qsizetype nextArg = 0;
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = format[i];
        if (c != u'%' || i + 1 == n) {
            out.append(c);
            continue;
        }
        if (format[i + 1] == u'%') {
            out.append(u'%');
            ++i;
            continue;
        }
        qsizetype letter = i + 1;
        // One l or h only: "%ld" is a placeholder, "%lld" stays as text. After this step `letter`
        // may equal n, as in "%l".
        if (format[letter] == u'l' || format[letter] == u'h')
            ++letter;
        if (letter < n && QStringView(u"sdiu").contains(format[letter])) {
            if (nextArg < args.size())
                out.append(args[nextArg].toText());
            ++nextArg;
            i = letter;
            continue;
        }
        out.append(c);
    }
    return out;
}

} // namespace torvane
