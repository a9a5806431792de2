#pragma once
// printf-style formatting of message texts that may come from a translation
// file: placeholders and arguments that do not match never read memory that
// is not there, they only give an odd text.

#include <QList>
#include <QString>

#include <variant>

namespace torvane {

// One argument of a message: a text for %s or a number for %d.
class FormatArg {
public:
    FormatArg(const QString &text) : m_value(text) {}
    FormatArg(const char *text) : m_value(QString::fromUtf8(text)) {}
    FormatArg(int number) : m_value(static_cast<long long>(number)) {}
    FormatArg(long number) : m_value(static_cast<long long>(number)) {}
    FormatArg(long long number) : m_value(number) {}

    // The argument as %s or %d shows it: a number in decimal, a text as is.
    QString toText() const;

private:
    std::variant<QString, long long> m_value;
};

// Replaces %s, %d, %i and %u (an l or h before the letter is accepted) by
// the next argument and %% by a single %. A placeholder without an argument
// left gives nothing; any other % sequence and surplus arguments are left as
// they are.
QString FormatPrintf(const QString &format, const QList<FormatArg> &args);

} // namespace torvane
