/*
 * Paints the still scene at four sizes and checks that each picture has exactly the requested size
 * and that the sea band check reports nothing; a size with a zero side must give a null image.
 */
#include "ScenePicture.h"
#include "StillScene.h"

#include <QtTest>

class tst_StillScene : public QObject
{
    Q_OBJECT

private slots:
    void showsTheBands_data();
    void showsTheBands();
    void emptySizeGivesNoPicture();
};

void tst_StillScene::showsTheBands_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1280x720") << QSize(1280, 720);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
    QTest::newRow("640x400") << QSize(640, 400);
    QTest::newRow("small") << QSize(160, 90);
}

void tst_StillScene::showsTheBands()
{
    QFETCH(QSize, size);
    const QImage picture = StillScene::paint(size);
    QCOMPARE(picture.size(), size);
    const QString bands = ScenePicture::seaBands(picture);
    // seaBands reports a problem as text, so an empty string means passed.
    QVERIFY2(bands.isEmpty(), qPrintable(bands));
}

void tst_StillScene::emptySizeGivesNoPicture()
{
    QVERIFY(StillScene::paint(QSize(0, 100)).isNull());
    QVERIFY(StillScene::paint(QSize(100, 0)).isNull());
}

QTEST_MAIN(tst_StillScene)
#include "tst_stillscene.moc"
