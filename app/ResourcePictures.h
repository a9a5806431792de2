#pragma once
// The pictures of the resources: icon 133 and the folder picture 140.

#include <QIcon>
#include <QPixmap>

namespace torvane {

// Icon 133: the window's and the About box's icon.
QIcon ApplicationIcon();
// Picture 140: a 32 x 32 yellow folder with alpha, for the browse button.
QPixmap FolderPicture();

} // namespace torvane
