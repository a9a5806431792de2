#include "cli/RepeatedLines.h"

#include <QLocale>

namespace torvane::cli {

namespace {

// The characters `a` and `b` share at their ends, from the first word
// start within them: the words they end in alike.
qsizetype SharedEnding(const QString &a, const QString &b)
{
    qsizetype n = 0;
    while (n < a.size() && n < b.size() && a.at(a.size() - 1 - n) == b.at(b.size() - 1 - n))
        ++n;
    const qsizetype space = a.indexOf(u' ', a.size() - n);
    return space < 0 ? 0 : a.size() - space - 1;
}

QString MoreLikeIt(qsizetype count)
{
    return QStringLiteral(" (and %1 more like it)").arg(QLocale(QLocale::English).toString(qint64(count)));
}

} // namespace

bool LinesAlike(const QString &a, const QString &b)
{
    return a == b || SharedEnding(a, b) >= kAlikeEnding;
}

QStringList CountRepeats(const QStringList &lines)
{
    QStringList out;
    for (qsizetype i = 0; i < lines.size();) {
        qsizetype end = i + 1;
        while (end < lines.size() && LinesAlike(lines[i], lines[end]))
            ++end;
        out.append(end - i > 1 ? lines[i] + MoreLikeIt(end - i - 1) : lines[i]);
        i = end;
    }
    return out;
}

} // namespace torvane::cli
