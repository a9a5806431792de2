#include "app/core/CommandLine.h"

#include <QFileInfo>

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
    // Made absolute now: later steps (the proposed destination, the folder
    // creation) take a path relative to nothing in particular as an error.
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

} // namespace torvane
