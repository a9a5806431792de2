/*
 * Loads both pictures from the Qt resources; the icon carries three sizes for Qt to choose from.
 */
#include "app/ResourcePictures.h"

namespace torvane {

QIcon ApplicationIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 48})
        icon.addFile(QStringLiteral(":/res/icons/torvane-%1.png").arg(size), QSize(size, size));
    return icon;
}

QPixmap FolderPicture()
{
    return QPixmap(QStringLiteral(":/res/icons/folder-140.png"));
}

} // namespace torvane
