// The preview really plays: movies of our own show, fitted, on white.
#include "app/ShockwaveFlash.h"
#include "app/preview/PlayableMovie.h"
#include "app/preview/PreviewHost.h"
#include "ShapeMovie.h"
#include "support/LanguageSandbox.h"
#include "support/CodeTagWriter.h"
#include "support/SwfWriter.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QSemaphore>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <QWebEnginePage>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <initializer_list>
#include <memory>

using torvane::CShockwaveflash1;
using torvane::preview::PreviewHost;

namespace {

// The window's preview area: 345 x 230 at 5,45 of a white window.
const QRect kArea(5, 45, 345, 230);

// The preview's messages, as a user turning on "torvane.preview" sees them.
QStringList g_previewLines;
QtMessageHandler g_previousHandler = nullptr;

void KeepPreviewLines(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && qstrcmp(context.category, "torvane.preview") == 0)
        g_previewLines.append(message);
    else if (g_previousHandler)
        g_previousHandler(type, context, message);
}

bool nearColour(QRgb pixel, QColor expected)
{
    return qAbs(qRed(pixel) - expected.red()) <= 8 && qAbs(qGreen(pixel) - expected.green()) <= 8
        && qAbs(qBlue(pixel) - expected.blue()) <= 8;
}

// A level of 200 x 200 pixels, blue all over.
QByteArray BlueLevel()
{
    return torvane::test::ColouredRectangleMovie({0, 4000, 0, 4000, -1}, {255, 255, 255}, {0, 0, 255}, 12, false, 8);
}

// A main movie of 200 x 200 that loads each of `levels` into a level of its own.
QByteArray MovieLoadingLevels(std::initializer_list<const char *> levels)
{
    using namespace torvane::test;
    QList<QByteArray> actions;
    int number = 1;
    for (const char *level : levels)
        actions.append(ActionGetUrl(level, QByteArray("_level") + QByteArray::number(number++)));
    return SwfWriter()
        .version(8)
        .frameRect({0, 4000, 0, 4000, -1})
        .tag(kTagDoAction, ActionBlock(actions))
        .showFrame()
        .end()
        .bytes();
}

} // namespace

class PreviewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void playsTheMovieFittedOnWhite();
    void anotherMovieReplacesTheShownOne();
    void selectingTheSameMovieAgainRestartsIt();
    void aMovieThePlayerCannotShowIsToldInTheArea_data();
    void aMovieThePlayerCannotShowIsToldInTheArea();
    void aMovieWhoseHeaderLiesAboutItsLengthPlaysFromACorrectedCopy();
    void destroyingTheWindowLeavesTheAreaWhite();
    void aClosedWindowTakesOnlyItsViewAlong();
    void aMovieGetsTheFilesItAsksForFromWhereTheyLie();
    void aMovieGetsItsFilesWhileTheWindowGoesOn();
    void thePageReachesOnlyItsOwnFiles_data();
    void thePageReachesOnlyItsOwnFiles();

private:
    QString writeMovie(const QString &name, const QByteArray &bytes);
    // Shows `path` the way the selection handler does.
    void select(const QString &path, QSize frame, const torvane::PreviewFiles &files = {}, bool headerLies = false);
    // The words over the preview area, when they show.
    QString noticeShown() const;
    // The area as the user sees it, once `probe` has `colour` (bounded wait).
    QImage areaShowing(QPoint probe, QColor colour);

    torvane::test::LanguageSandbox m_sandbox;  // English
    QTemporaryDir m_dir;
    std::unique_ptr<QWidget> m_pWindow;
    CShockwaveflash1 m_wndFlash;
};

void PreviewTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_pWindow = std::make_unique<QWidget>();
    m_pWindow->setStyleSheet(QStringLiteral("background: white"));
    m_pWindow->resize(494 * 2, 282 * 2);
    m_pWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));

    CShockwaveflash1::WarmUp();
    PreviewHost *host = PreviewHost::existing();
    if (!host)
        QSKIP("Ruffle is not installed beside the test; the preview cannot play here.");
    QSignalSpy ready(host, &PreviewHost::ready);
    QVERIFY2(host->isReady() || ready.wait(60000), "the preview page never became ready");
}

void PreviewTest::cleanupTestCase()
{
    m_wndFlash.DestroyWindow();
    m_pWindow.reset();
}

QString PreviewTest::writeMovie(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

void PreviewTest::select(const QString &path, QSize frame, const torvane::PreviewFiles &files, bool headerLies)
{
    if (m_wndFlash.IsWindow())
        m_wndFlash.DestroyWindow();
    m_wndFlash.Create(m_pWindow.get(), kArea);
    m_wndFlash.SetMovie(path, files, headerLies);
    m_wndFlash.SetBackgroundColor(0xFFFFFF);
    m_wndFlash.SetZoomRect(0, 0, frame.width() * 20, frame.height() * 20);
}

QImage PreviewTest::areaShowing(QPoint probe, QColor colour)
{
    QImage image;
    (void)QTest::qWaitFor(
        [&] {
            image = m_pWindow->grab(kArea).toImage();
            return nearColour(image.pixel(probe), colour);
        },
        60000);
    return image;
}

// Each movie's rectangle reaches beyond its stage; only the stage may show,
// fitted into the area, with white around it.
void PreviewTest::playsTheMovieFittedOnWhite()
{
    // 400 x 200 fitted into 345 x 230: 345 x 172 at 0,28, white above and below.
    const QString path = writeMovie(QStringLiteral("wide.swf"),
        torvane::test::ShapeMovie({400, 200}, QRect(-50, -50, 500, 300), Qt::blue));
    QVERIFY(!path.isEmpty());
    QSignalSpy metadata(PreviewHost::existing(), &PreviewHost::metadataLoaded);
    select(path, {400, 200});
    QVERIFY(m_wndFlash.IsWindow());
    QCOMPARE(m_wndFlash.window()->geometry(), kArea);
    // The first movie also waits for Ruffle's compilation.
    QVERIFY2(metadata.wait(30000), "the player reported no metadata");
    QCOMPARE(metadata.first().at(0).toInt(), 400);
    QCOMPARE(metadata.first().at(1).toInt(), 200);

    const QImage area = areaShowing({172, 115}, Qt::blue);
    QVERIFY2(nearColour(area.pixel(172, 115), Qt::blue), "the shape is not shown");
    QVERIFY2(nearColour(area.pixel(3, 32), Qt::blue), "the stage does not fill the width");
    QVERIFY2(nearColour(area.pixel(172, 10), Qt::white), "above the fitted movie is not white");
    QVERIFY2(nearColour(area.pixel(172, 220), Qt::white), "below the fitted movie is not white");
}

void PreviewTest::anotherMovieReplacesTheShownOne()
{
    // 100 x 200 fitted: 115 x 230 at 115,0, white left and right.
    const QString path = writeMovie(QStringLiteral("tall.swf"),
        torvane::test::ShapeMovie({100, 200}, QRect(-50, -50, 200, 300), Qt::red));
    QVERIFY(!path.isEmpty());
    select(path, {100, 200});
    const QImage area = areaShowing({172, 115}, Qt::red);
    QVERIFY2(nearColour(area.pixel(172, 115), Qt::red), "the new shape is not shown");
    QVERIFY2(nearColour(area.pixel(119, 5), Qt::red), "the new stage is not fitted");
    QVERIFY2(nearColour(area.pixel(20, 115), Qt::white), "left of the fitted movie is not white");
    QVERIFY2(nearColour(area.pixel(325, 115), Qt::white), "right of the fitted movie is not white");
}

void PreviewTest::selectingTheSameMovieAgainRestartsIt()
{
    const QString path = m_dir.filePath(QStringLiteral("tall.swf"));
    QSignalSpy metadata(PreviewHost::existing(), &PreviewHost::metadataLoaded);
    select(path, {100, 200});
    QVERIFY2(metadata.wait(60000), "the movie was not loaded again");
    const QImage area = areaShowing({172, 115}, Qt::red);
    QVERIFY(nearColour(area.pixel(172, 115), Qt::red));
}

QString PreviewTest::noticeShown() const
{
    const auto *notice = m_pWindow->findChild<QLabel *>(QStringLiteral("previewNotice"));
    return notice && notice->isVisible() && notice->geometry() == kArea ? notice->text() : QString();
}

// A movie file gone before it could be read, one Ruffle gives up on, and
// one that loads but draws nothing are each told in words over the area,
// never by the movie shown before them, nor by a white area alone.
void PreviewTest::aMovieThePlayerCannotShowIsToldInTheArea_data()
{
    QTest::addColumn<QByteArray>("movie");  // empty: no file at all
    QTest::addColumn<QString>("words");
    const QString cannotPlay = QStringLiteral("The Preview Cannot Play This Movie.");
    QTest::newRow("file gone") << QByteArray() << cannotPlay;
    // A zlib movie whose body does not inflate.
    QByteArray broken = QByteArray("CWS") + char(10) + QByteArray("\x40\x00\x00\x00", 4) + QByteArray(56, '\x5a');
    QTest::newRow("body Ruffle cannot read") << broken << cannotPlay;
    const QByteArray empty = torvane::test::SwfWriter()
                                 .version(10)
                                 .frameRect({0, 8000, 0, 4000, -1})
                                 .setBackgroundColor({255, 255, 255})
                                 .showFrame()
                                 .end()
                                 .bytes();
    QTest::newRow("nothing drawn") << empty << QStringLiteral("The Movie Shows Nothing So Far.");
    // Ruffle would show a plain movie's picture under another first letter.
    QByteArray scaleform = torvane::test::ShapeMovie({400, 200}, QRect(0, 0, 400, 200), Qt::red);
    QTest::newRow("Scaleform GFX") << scaleform.replace(0, 3, "GFX")
                                   << QStringLiteral("The Preview Cannot Play Scaleform GFX Or CFX Movies.");
}

void PreviewTest::aMovieThePlayerCannotShowIsToldInTheArea()
{
    QFETCH(QByteArray, movie);
    QFETCH(QString, words);
    select(m_dir.filePath(QStringLiteral("wide.swf")), {400, 200});
    QVERIFY(!areaShowing({172, 115}, Qt::blue).isNull());
    const QString path = movie.isEmpty() ? m_dir.filePath(QStringLiteral("gone.swf"))
                                         : writeMovie(QStringLiteral("unshown.swf"), movie);
    select(path, {400, 200});
    const auto state = [this] {
        const auto *notice = m_pWindow->findChild<QLabel *>(QStringLiteral("previewNotice"));
        return notice ? QStringLiteral("\"%1\", %2 at %3,%4 %5x%6")
                            .arg(notice->text(), notice->isVisible() ? "shown" : "hidden")
                            .arg(notice->x()).arg(notice->y()).arg(notice->width()).arg(notice->height())
                      : QStringLiteral("no words");
    };
    QVERIFY2(QTest::qWaitFor([&] { return noticeShown() == words; }, 60000), qPrintable(state()));
    const QImage area = m_pWindow->grab(kArea).toImage();
    QVERIFY2(!nearColour(area.pixel(172, 115), Qt::blue), "the movie shown before still shows");
    // The next movie that plays takes the words away.
    select(m_dir.filePath(QStringLiteral("wide.swf")), {400, 200});
    QVERIFY(noticeShown().isEmpty());
    QVERIFY(nearColour(areaShowing({172, 115}, Qt::blue).pixel(172, 115), Qt::blue));
}

// Protectors state a wrong uncompressed length, or a wrong length of the
// compressed data, in LZMA movies, which the Flash Player ignores; the
// record warns of it and the preview corrects it.
void PreviewTest::aMovieWhoseHeaderLiesAboutItsLengthPlaysFromACorrectedCopy()
{
    const torvane::test::TwipsRect stage{0, 400 * 20, 0, 200 * 20, -1};
    auto movie = [&](QColor colour) {
        return torvane::test::SwfWriter()
            .version(10)
            .frameRect(stage)
            .defineFilledRectangle(1, stage, {uint8_t(colour.red()), uint8_t(colour.green()), uint8_t(colour.blue())})
            .placeObject2(1, 1)
            .showFrame()
            .end()
            .lzma();
    };
    const QByteArray honest = movie(Qt::magenta).bytes();
    const QByteArray lying = movie(Qt::magenta).declaredLength(uint32_t(honest.size()) * 50).bytes();
    QCOMPARE(lying.mid(0, 4) + lying.mid(8), honest.mid(0, 4) + honest.mid(8));

    // DoSWF-style protectors damage the length of the compressed data too.
    const struct {
        const char *name;
        QByteArray bytes;
    } lies[] = {
        {"uncompressed length", lying},
        {"data length", movie(Qt::magenta).lzmaDataLength(7).bytes()},
        {"both", movie(Qt::magenta).declaredLength(9).lzmaDataLength(0xFFFFFFF0u).bytes()},
    };
    for (const auto &lie : lies) {
        const torvane::preview::PlayableMovie corrected = torvane::preview::PlayableMovieOf(lie.bytes, true);
        QVERIFY2(!corrected.scaleform, lie.name);
        QVERIFY2(corrected.bytes == honest, lie.name);
        // Unasked, the bytes go to the player as they are.
        QVERIFY2(torvane::preview::PlayableMovieOf(lie.bytes, false).bytes == lie.bytes, lie.name);
    }

    select(writeMovie(QStringLiteral("lying.swf"), lying), {400, 200}, {}, true);
    QVERIFY(nearColour(areaShowing({172, 115}, Qt::magenta).pixel(172, 115), Qt::magenta));
    QVERIFY(noticeShown().isEmpty());
}

void PreviewTest::destroyingTheWindowLeavesTheAreaWhite()
{
    m_wndFlash.DestroyWindow();
    QVERIFY(!m_wndFlash.IsWindow());
    QVERIFY(m_wndFlash.window() == nullptr);
    const QImage area = areaShowing({172, 115}, Qt::white);
    for (QPoint p : {QPoint(172, 115), QPoint(172, 10), QPoint(10, 115)})
        QVERIFY2(nearColour(area.pixel(p), Qt::white), "the area is not white");
}

// Closing a window that holds the player deletes the view with it; the
// player goes on working for the next window.
void PreviewTest::aClosedWindowTakesOnlyItsViewAlong()
{
    auto other = std::make_unique<QWidget>();
    other->resize(494 * 2, 282 * 2);
    other->show();
    CShockwaveflash1 flash;
    QVERIFY(flash.Create(other.get(), kArea));
    flash.SetMovie(m_dir.filePath(QStringLiteral("wide.swf")));
    other.reset();
    QVERIFY(!flash.IsWindow());
    QVERIFY(flash.window() == nullptr);

    select(m_dir.filePath(QStringLiteral("tall.swf")), {100, 200});
    QVERIFY(m_wndFlash.IsWindow());
    const QImage area = areaShowing({172, 115}, Qt::red);
    QVERIFY2(nearColour(area.pixel(172, 115), Qt::red), "the next window shows no movie");
    m_wndFlash.DestroyWindow();
}

// A game's main movie loads a level from a folder beside it and asks for a
// file that is nowhere: the level is served from where it lies (here a
// stand-in for a disc member) and both requests are logged.
void PreviewTest::aMovieGetsTheFilesItAsksForFromWhereTheyLie()
{
    const QByteArray level = BlueLevel();
    const QString path = writeMovie(QStringLiteral("main.swf"), MovieLoadingLevels({"levels/level.swf", "gone.swf"}));
    QVERIFY(!path.isEmpty());
    QStringList asked;
    const torvane::PreviewFiles files = [&](const QString &name) -> std::optional<torvane::ServedFile> {
        asked.append(name);
        if (name == QLatin1String("levels/level.swf"))
            return torvane::ServedFile{level, QStringLiteral("disc.iso › LEVELS/LEVEL.SWF")};
        return std::nullopt;
    };
    g_previewLines.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("torvane.preview.info=true"));
    g_previousHandler = qInstallMessageHandler(KeepPreviewLines);
    select(path, {200, 200}, files);
    const bool logged = QTest::qWaitFor(
        [&] {
            return g_previewLines.contains(QStringLiteral("served levels/level.swf from disc.iso › LEVELS/LEVEL.SWF"))
                && g_previewLines.contains(QStringLiteral("missing gone.swf"));
        },
        60000);
    qInstallMessageHandler(g_previousHandler);
    QLoggingCategory::setFilterRules(QString());
    QVERIFY2(logged, qPrintable(g_previewLines.join(QStringLiteral("; "))));
    QVERIFY(asked.contains(QStringLiteral("levels/level.swf")));
    // The level plays over the main movie: its blue rectangle shows.
    const QImage area = areaShowing({172, 115}, Qt::blue);
    QVERIFY2(nearColour(area.pixel(172, 115), Qt::blue), "the loaded level is not shown");
}

// Finding a file beside the movie may walk the whole source again: the
// window's own events go on meanwhile, and the file is served when found.
void PreviewTest::aMovieGetsItsFilesWhileTheWindowGoesOn()
{
    const QByteArray level = BlueLevel();
    const QString path = writeMovie(QStringLiteral("walking.swf"), MovieLoadingLevels({"level.swf"}));
    QVERIFY(!path.isEmpty());
    QSemaphore asked;
    QSemaphore found;
    std::atomic<bool> onWindowThread{false};
    const torvane::PreviewFiles files = [&](const QString &) -> std::optional<torvane::ServedFile> {
        onWindowThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        asked.release();
        // Bounded, so that a call on the window's thread ends the test.
        if (!found.tryAcquire(1, 60000))
            return std::nullopt;
        return torvane::ServedFile{level, QStringLiteral("the source, walked again")};
    };
    select(path, {200, 200}, files);
    QVERIFY(QTest::qWaitFor([&] { return asked.available() > 0; }, 60000));
    QVERIFY2(!onWindowThread, "the file was looked for on the window's thread");
    bool windowWentOn = false;
    QTimer::singleShot(0, m_pWindow.get(), [&] { windowWentOn = true; });
    QVERIFY(QTest::qWaitFor([&] { return windowWentOn; }, 60000));
    found.release();
    QVERIFY2(nearColour(areaShowing({172, 115}, Qt::blue).pixel(172, 115), Qt::blue), "the level found is not shown");
}

// What a movie could ask for through the page: only the page's own files
// are answered; the disk, other hosts and the network give nothing.
void PreviewTest::thePageReachesOnlyItsOwnFiles_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("served");
    QTest::newRow("the page's own script") << QStringLiteral("torvane://player/player.js") << true;
    QTest::newRow("Ruffle's script") << QStringLiteral("torvane://player/ruffle/ruffle.js") << true;
    QTest::newRow("a file on the disk") << QStringLiteral("file:///etc/hostname") << false;
    QTest::newRow("a climb out of Ruffle's folder")
        << QStringLiteral("torvane://player/ruffle/%2e%2e/%2e%2e/%2e%2e/etc/hostname") << false;
    QTest::newRow("Ruffle's licence") << QStringLiteral("torvane://player/ruffle/LICENSE_MIT") << false;
    QTest::newRow("another host") << QStringLiteral("torvane://elsewhere/player.js") << false;
    QTest::newRow("a movie no longer shown") << QStringLiteral("torvane://player/movie/1/movie.swf") << false;
    QTest::newRow("a file beside a movie no longer shown")
        << QStringLiteral("torvane://player/movie/1/levels/level.swf") << false;
    QTest::newRow("the network") << QStringLiteral("http://127.0.0.1:%1/") << false;
}

void PreviewTest::thePageReachesOnlyItsOwnFiles()
{
    QFETCH(QString, url);
    QFETCH(bool, served);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    if (url.contains(QLatin1String("%1")))
        url = url.arg(server.serverPort());

    QWebEnginePage *page = PreviewHost::existing()->page();
    page->runJavaScript(QStringLiteral(
        "window.probe = '';"
        "(function () {"
        "  const xhr = new XMLHttpRequest();"
        "  try {"
        "    xhr.open('GET', '%1');"
        "    xhr.onload = () => { window.probe = 'status ' + xhr.status; };"
        "    xhr.onerror = () => { window.probe = 'error'; };"
        "    xhr.send();"
        "  } catch (e) { window.probe = 'error'; }"
        "})();").arg(url));
    QString result;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     page->runJavaScript(QStringLiteral("window.probe"),
                                         [&](const QVariant &value) { result = value.toString(); });
                     QTest::qWait(20);
                     return !result.isEmpty();
                 },
                 60000),
             "the request never ended");
    QCOMPARE(result == QLatin1String("status 200"), served);
    QVERIFY2(!server.waitForNewConnection(100), "the page connected to the network");
}

QTEST_MAIN(PreviewTest)
#include "PreviewTest.moc"
