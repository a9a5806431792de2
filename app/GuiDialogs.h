#pragma once
// The window's answerer for the core's dialogs: Qt message boxes and file
// choosers.

#include "common/UserDialogs.h"

#include <QStringList>

namespace torvane {

class GuiDialogs final : public UserDialogs {
public:
    int messageBox(const QString &text, unsigned style) override;
    void reportFileError(const QString &path, const QString &cause) override;
    QString getOpenFileName(const QString &initialName, const QString &filter,
                            const QString &defaultSuffix) override;
    QString getExistingDirectory(const QString &title) override;
    QString getSaveFileName(const QString &proposed, const QString &filter, const QString &defaultSuffix) override;
};

// A filter in the classic "Name|patterns|Name|patterns||" form as Qt's name
// filters; "*.*" (every file on Windows) becomes "*".
QStringList QtNameFilters(const QString &classicFilter);

} // namespace torvane
