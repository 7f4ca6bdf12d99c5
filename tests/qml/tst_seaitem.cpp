#include "QtVantrel.h"
#include "ScenePicture.h"
#include "SeaWindow.h"

#include <QQuickItem>
#include <QtTest>

#include <limits>

namespace {

const QByteArray plainSea = R"(
import QtQuick 2.0
import Vantrel 1.0
Sea { objectName: "sea" }
)";

// The lock screen's clock and a plain panel over the sea: the scene graph draws them after it.
const QByteArray seaUnderItems = R"(
import QtQuick 2.0
import Vantrel 1.0
Item {
    Sea { objectName: "sea"; anchors.fill: parent }
    Rectangle { x: 20; y: 20; width: 100; height: 60; color: "#2a7f3c" }
    Rectangle { x: 20; y: 100; width: 100; height: 60; color: "#ffffff"; opacity: 0.5 }
    Text { x: 200; y: 20; text: "12:34"; color: "white"; font.pixelSize: 64 }
}
)";

const QString sea = QStringLiteral("sea");

// Every wait in this test waits for a state, up to this ceiling.
const int ceiling = 60000;

// The scene view that draws only when asked: its frame timer is held, and every paint is one
// step of its animation, counted. It keeps the picture of the frame numbered `keep`.
class HeldView : public QtVantrel
{
public:
    HeldView() { setFrameInterval(std::numeric_limits<int>::max()); }

    int painted = 0;
    int keep = 0;
    QImage kept;

protected:
    void paintGL() override
    {
        QtVantrel::paintGL();
        if (++painted == keep)
            kept = grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    }
};

// Mean difference of the three channels, per pixel, between two pictures of one size.
double meanDifference(const QImage &a, const QImage &b, const QRect &rect)
{
    double sum = 0.0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * rect.width() * rect.height());
}

} // namespace

class tst_SeaItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void drawsTheSceneAndAdvances();
    void noFramesWhileUnseen_data();
    void noFramesWhileUnseen();
    void twoWindowsBothDraw();
    void drawsAgainInANewWindow();
    void itemsAboveItLookRight();
    void sameSkyAsTheWidget();
    void properties();
};

void tst_SeaItem::initTestCase()
{
    SeaWindow probe(plainSea);
    QVERIFY2(probe.root, qPrintable(probe.status));
    QCOMPARE(probe.root->metaObject()->className(), "SeaItem");
}

void tst_SeaItem::drawsTheSceneAndAdvances()
{
    SeaWindow w(plainSea);
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QVERIFY(w.waitForFrames(sea, 3));
    const QString bands = ScenePicture::seaBands(w.grab());
    QVERIFY2(bands.isEmpty(), qPrintable(bands));
    QVERIFY(w.waitForFrames(sea, 3));
}

void tst_SeaItem::noFramesWhileUnseen_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("window hidden") << "window";
    QTest::newRow("item invisible") << "visible";
    QTest::newRow("not running") << "running";
}

void tst_SeaItem::noFramesWhileUnseen()
{
    QFETCH(QString, how);
    SeaWindow w(plainSea);
    // A sea that goes on drawing in a window beside it: its frames are the chances the paused
    // one has to draw, however busy the machine.
    SeaWindow other(plainSea, QSize(320, 180));
    QQuickItem *item = w.item(sea);
    w.window.setPosition(0, 0);
    other.window.setPosition(0, 400);
    w.window.show();
    other.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QVERIFY(QTest::qWaitForWindowExposed(&other.window));
    QVERIFY(w.waitForFrames(sea, 2));

    const bool hidden = how == QLatin1String("window");
    const auto seen = [&](bool on) {
        if (hidden)
            w.window.setVisible(on);
        else
            item->setProperty(how.toLatin1().constData(), on);
    };
    seen(false);
    // A frame asked for before the pause may still come: the window's next frame draws it.
    // (A hidden window's scene graph has finished with it once hiding returns.)
    if (!hidden)
        QVERIFY(w.drawFrame());
    const qint64 paused = w.number(sea, "frames");
    // Ten frames of the other sea, and frames of the window's own, in which any item that
    // asks to draw is drawn: none brings the paused sea a frame.
    for (int frame = 0; frame < 10; ++frame) {
        QVERIFY(other.waitForFrames(sea, 1));
        if (!hidden)
            QVERIFY(w.drawFrame());
    }
    QCOMPARE(w.number(sea, "frames"), paused);

    seen(true);
    QVERIFY(w.waitForFrames(sea, 2));
}

void tst_SeaItem::twoWindowsBothDraw()
{
    // One wallpaper per screen: two windows, two scene graphs, two renderers at once.
    SeaWindow left(plainSea, QSize(480, 270));
    SeaWindow right(plainSea, QSize(480, 270));
    left.window.setPosition(0, 0);
    right.window.setPosition(600, 0);
    left.window.show();
    right.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&left.window));
    QVERIFY(QTest::qWaitForWindowExposed(&right.window));
    QVERIFY(left.waitForFrames(sea, 3));
    QVERIFY(right.waitForFrames(sea, 3));
    for (SeaWindow *w : {&left, &right}) {
        const QString bands = ScenePicture::seaBands(w->grab());
        QVERIFY2(bands.isEmpty(), qPrintable(bands));
    }
}

void tst_SeaItem::drawsAgainInANewWindow()
{
    for (int round = 0; round < 2; ++round) {
        SeaWindow w(plainSea);
        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QVERIFY(w.waitForFrames(sea, 3));
        const QString bands = ScenePicture::seaBands(w.grab());
        QVERIFY2(bands.isEmpty(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(bands)));
    }
}

void tst_SeaItem::itemsAboveItLookRight()
{
    SeaWindow w(seaUnderItems);
    QVERIFY2(w.root, qPrintable(w.status));
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    // Several frames, so the items are drawn after a frame of the sea more than once.
    QVERIFY(w.waitForFrames(sea, 4));
    const QImage picture = w.grab();

    QCOMPARE(ScenePicture::pixelsOf(picture.copy(20, 20, 100, 60), qRgb(0x2a, 0x7f, 0x3c)), 100 * 60);
    // Half-transparent white over the sea: lighter than the sea, but not white.
    const QColor veil = ScenePicture::averageOf(picture, QRect(20, 100, 100, 60));
    const QColor under = ScenePicture::averageOf(picture, QRect(20, 170, 100, 60));
    QVERIFY2(veil.lightness() > under.lightness() + 40 && veil.lightness() < 250,
             qPrintable(veil.name() + " over " + under.name()));
    int white = 0;
    const QImage clock = picture.copy(200, 20, 200, 80);
    for (int y = 0; y < clock.height(); ++y)
        for (int x = 0; x < clock.width(); ++x)
            white += qGray(clock.pixel(x, y)) > 235;
    QVERIFY2(white > 400, qPrintable(QString::number(white)));
    const QString bands = ScenePicture::seaBands(picture.copy(0, 0, 640, 360));
    QVERIFY2(!bands.contains(QLatin1String("near sea")), qPrintable(bands));
}

void tst_SeaItem::sameSkyAsTheWidget()
{
    // The sky depends only on the frame count, not on the waves: at the same frame the two
    // hosts show the same sky. The item draws some frames and stops; the view, which draws
    // only when asked, is then brought to the same frame.
    const QSize size(640, 360);
    SeaWindow w(plainSea, size);
    w.window.setPosition(0, 400);
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    // Some tens of frames: a sky some frames off would be pixels off.
    QVERIFY(w.waitForFrames(sea, 40));
    w.item(sea)->setProperty("running", false);
    // A frame asked for before it stopped is drawn by the window's next.
    QVERIFY(w.drawFrame());
    const qint64 frame = w.number(sea, "frames");
    const QImage item = w.grab();
    QCOMPARE(w.number(sea, "frames"), frame);

    HeldView view;
    view.keep = int(frame);
    view.resize(size);
    view.move(0, 0);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // (Frames it drew of its own, e.g. when first shown, count too.)
    while (view.kept.isNull()) {
        const int painted = view.painted;
        view.update();
        QVERIFY(QTest::qWaitFor([&] { return view.painted > painted; }, ceiling));
    }
    const QImage &widget = view.kept;
    QCOMPARE(widget.size(), item.size());
    // From below the black strip at the top down to above the horizon's glow.
    const QRect sky(0, 360 * 5 / 100, 640, 360 * 40 / 100);
    // The same frame draws the same sky: a frame's drift apart is a mean of 0.17 here.
    const double difference = meanDifference(widget, item, sky);
    QVERIFY2(difference < 0.1, qPrintable(QString("%1 at frame %2").arg(difference).arg(frame)));
    // An upside-down sea would put the water at the top.
    const QString bands = ScenePicture::seaBands(item);
    QVERIFY2(bands.isEmpty(), qPrintable(bands));
}

void tst_SeaItem::properties()
{
    SeaWindow w(plainSea);
    QQuickItem *item = w.item(sea);
    QCOMPARE(item->property("running").toBool(), true);
    QCOMPARE(item->property("frameInterval").toInt(), 25);
    QCOMPARE(item->property("frames").toLongLong(), 0);
    QSignalSpy intervalChanged(item, SIGNAL(frameIntervalChanged()));
    QSignalSpy runningChanged(item, SIGNAL(runningChanged()));
    item->setProperty("frameInterval", 100);
    item->setProperty("frameInterval", 100);
    item->setProperty("running", false);
    QCOMPARE(item->property("frameInterval").toInt(), 100);
    QCOMPARE(intervalChanged.count(), 1);
    QCOMPARE(runningChanged.count(), 1);
    // No interval below a millisecond.
    item->setProperty("frameInterval", 0);
    QCOMPARE(item->property("frameInterval").toInt(), 1);
}

QTEST_MAIN(tst_SeaItem)
#include "tst_seaitem.moc"
