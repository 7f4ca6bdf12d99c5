#include "QtVantrel.h"
#include "ScenePicture.h"
#include "SeaWindow.h"

#include <QQuickItem>
#include <QTimer>
#include <QtTest>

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

// Waits until a timer of `interval` ms has fired `ticks` times: the event loop has had as
// many chances to draw a frame.
void letTicksPass(int interval, int ticks)
{
    int fired = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&fired] { ++fired; });
    timer.start(interval);
    QTRY_VERIFY_WITH_TIMEOUT(fired >= ticks, 60000);
}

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
    QQuickItem *item = w.item(sea);
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QVERIFY(w.waitForFrames(sea, 2));

    const auto seen = [&](bool on) {
        if (how == QLatin1String("window"))
            w.window.setVisible(on);
        else
            item->setProperty(how.toLatin1().constData(), on);
    };
    seen(false);
    // A frame asked for before the pause may still come; none after it.
    letTicksPass(25, 4);
    const qint64 paused = w.number(sea, "frames");
    letTicksPass(25, 20);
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
    // The sky depends only on the frame count, not on the waves: after a few frames the two
    // hosts' skies differ by a fraction of a pixel's drift.
    const QSize size(640, 360);
    QtVantrel view;
    view.resize(size);
    view.move(0, 0);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    SeaWindow w(plainSea, size);
    w.window.setPosition(0, 400);
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QVERIFY(w.waitForFrames(sea, 3));
    w.item(sea)->setProperty("running", false);
    const QImage item = w.grab();
    const QImage widget = view.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(widget.size(), item.size());
    // From below the black strip at the top down to above the horizon's glow.
    const QRect sky(0, 360 * 5 / 100, 640, 360 * 40 / 100);
    const double difference = meanDifference(widget, item, sky);
    QVERIFY2(difference < 4.0, qPrintable(QString::number(difference)));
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
