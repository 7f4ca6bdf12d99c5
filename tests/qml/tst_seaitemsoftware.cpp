/*
 * Puts one Sea in a window of Qt Quick's software renderer and checks that each grabbed picture
 * shows the sea's bands while its frame count stays at zero. The renderer is chosen once, before
 * the first window; each data row then builds a window of its own.
 */
#include "ScenePicture.h"
#include "SeaWindow.h"

#include <QQuickItem>
#include <QSGRendererInterface>
#include <QtTest>

namespace {

const QByteArray plainSea = R"(
import QtQuick 2.0
import Vantrel 1.0
Sea { objectName: "sea" }
)";

} // namespace

// A scene graph without GL, as a lock screen restarted after a crash has: the sea shows its
// still picture and never tries to draw.
class tst_SeaItemSoftware : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void showsTheStillPicture_data();
    void showsTheStillPicture();
};

void tst_SeaItemSoftware::initTestCase()
{
    // Qt takes the backend only before the first QQuickWindow is constructed, so this cannot move
    // into a test.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
}

void tst_SeaItemSoftware::showsTheStillPicture_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("resized");
    // A default QSize is -1 by -1, hence invalid, and the test skips its resize.
    QTest::newRow("16:9") << QSize(640, 360) << QSize();
    QTest::newRow("4:3, then 16:10") << QSize(480, 360) << QSize(640, 400);
}

void tst_SeaItemSoftware::showsTheStillPicture()
{
    QFETCH(QSize, size);
    QFETCH(QSize, resized);
    SeaWindow w(plainSea, size);
    QVERIFY2(w.root, qPrintable(w.status));
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QCOMPARE(w.window.rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
    QImage picture = w.grab();
    QString bands = ScenePicture::seaBands(picture);
    QVERIFY2(bands.isEmpty(), qPrintable(bands));
    if (resized.isValid()) {
        w.root->setSize(resized);
        w.window.resize(resized);
        // The window system may apply the resize later, so each try grabs anew until the size
        // matches.
        QTRY_COMPARE_WITH_TIMEOUT(w.grab().size(), resized, 30000);
        bands = ScenePicture::seaBands(w.grab());
        QVERIFY2(bands.isEmpty(), qPrintable(bands));
    }
    // Read last, so it covers the resize too.
    QCOMPARE(w.number(QStringLiteral("sea"), "frames"), 0);
}

QTEST_MAIN(tst_SeaItemSoftware)
#include "tst_seaitemsoftware.moc"
