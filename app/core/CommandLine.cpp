#include "app/core/CommandLine.h"

namespace torvane {

QString SourcePathFromArguments(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        if (argument.startsWith(QLatin1Char('-')))
            return {};
    }
    if (arguments.isEmpty())
        return {};
    QString path = arguments.first();
    path.replace(QStringLiteral("%x20"), QStringLiteral(" "));
    return path;
}

} // namespace torvane
