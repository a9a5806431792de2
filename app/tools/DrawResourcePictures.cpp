// Draws the pictures of res/icons: the application icon (133) at 16, 32 and
// 48 pixels and the 32 x 32 folder picture (140). Run it after changing a
// drawing and commit the PNGs it writes:
//   torvane-draw-pictures <repo>/res/icons
// The build also runs it to draw the desktop's icon theme sizes:
//   torvane-draw-pictures --hicolor OUTPUT_FOLDER NAME
// writes OUTPUT_FOLDER/<N>x<N>/apps/NAME.png for each size from 16 to 256.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

// A red film frame with a white "f" and a down arrow: a movie taken out.
QImage DrawApplicationIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 48.0, size / 48.0);

    QLinearGradient body(0, 2, 0, 46);
    body.setColorAt(0, QColor(0xE5, 0x3A, 0x2F));
    body.setColorAt(1, QColor(0x9C, 0x16, 0x10));
    p.setPen(QPen(QColor(0x5A, 0x0B, 0x08), 1.5));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(3, 3, 42, 42), 8, 8);

    // Film perforations down both edges.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 150));
    for (int i = 0; i < 5; ++i) {
        p.drawRect(QRectF(6, 7 + 7.5 * i, 3, 4));
        p.drawRect(QRectF(39, 7 + 7.5 * i, 3, 4));
    }

    // The "f" of a Flash movie.
    QPainterPath letter;
    letter.moveTo(29, 11);
    letter.cubicTo(22, 9, 19, 13, 19, 19);
    letter.lineTo(19, 37);
    QPen stroke(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(stroke);
    p.setBrush(Qt::NoBrush);
    p.drawPath(letter);
    p.drawLine(QPointF(14, 22), QPointF(26, 22));

    // Down arrow: out of the executable.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xD5, 0x4A));
    QPainterPath arrow;
    arrow.moveTo(29, 24);
    arrow.lineTo(35, 24);
    arrow.lineTo(35, 31);
    arrow.lineTo(39, 31);
    arrow.lineTo(32, 39);
    arrow.lineTo(25, 31);
    arrow.lineTo(29, 31);
    arrow.closeSubpath();
    p.drawPath(arrow);
    return image;
}

// A yellow folder with its tab, lit from above.
QImage DrawFolderPicture()
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen outline(QColor(0xA8, 0x7A, 0x10), 1);

    QPainterPath back;
    back.moveTo(2.5, 8);
    back.lineTo(2.5, 5.5);
    back.quadTo(2.5, 4.5, 3.5, 4.5);
    back.lineTo(11, 4.5);
    back.lineTo(13.5, 7.5);
    back.lineTo(28.5, 7.5);
    back.quadTo(29.5, 7.5, 29.5, 8.5);
    back.lineTo(29.5, 26.5);
    back.lineTo(2.5, 26.5);
    back.closeSubpath();
    p.setPen(outline);
    p.setBrush(QColor(0xE8, 0xB3, 0x2A));
    p.drawPath(back);

    QLinearGradient front(0, 11, 0, 27);
    front.setColorAt(0, QColor(0xFF, 0xE0, 0x7A));
    front.setColorAt(1, QColor(0xF5, 0xC0, 0x32));
    QPainterPath flap;
    flap.moveTo(1.5, 11.5);
    flap.lineTo(30.5, 11.5);
    flap.lineTo(29.5, 26.5);
    flap.lineTo(2.5, 26.5);
    flap.closeSubpath();
    p.setBrush(front);
    p.drawPath(flap);
    p.setPen(QPen(QColor(255, 255, 255, 170), 1));
    p.drawLine(QPointF(3, 13), QPointF(29, 13));
    return image;
}

bool Save(const QImage &image, const QString &path)
{
    if (image.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qUtf8Printable(path));
    return false;
}

// The sizes the desktop's hicolor theme asks applications for.
constexpr int kHicolorSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

int SaveHicolorIcons(const QString &folder, const QString &name)
{
    bool ok = true;
    for (const int size : kHicolorSizes) {
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        ok &= QDir().mkpath(dir) && Save(DrawApplicationIcon(size), dir + u'/' + name + ".png");
    }
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 4 && QByteArrayView(argv[1]) == "--hicolor")
        return SaveHicolorIcons(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc != 2) {
        std::fprintf(stderr, "usage: torvane-draw-pictures OUTPUT_FOLDER\n"
                             "       torvane-draw-pictures --hicolor OUTPUT_FOLDER NAME\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    bool ok = true;
    for (const int size : {16, 32, 48})
        ok &= Save(DrawApplicationIcon(size), out.filePath(QStringLiteral("torvane-%1.png").arg(size)));
    ok &= Save(DrawFolderPicture(), out.filePath(QStringLiteral("folder-140.png")));
    return ok ? 0 : 1;
}
