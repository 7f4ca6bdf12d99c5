#include <QDir>
#include <QFile>
#include <QImage>
#include <QResource>
#include <QtTest>

// The textures as the scene loads them: through the resource system, from
// the root directory, stored without compression.
class tst_ResourceData : public QObject
{
    Q_OBJECT

private slots:
    void rootHoldsBothImages()
    {
        const QStringList entries = QDir(QStringLiteral(":/")).entryList(QDir::Files);
        QVERIFY(entries.contains(QStringLiteral("VantrelBack.png")));
        QVERIFY(entries.contains(QStringLiteral("Vantrel.png")));
    }

    void image_data()
    {
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");
        QTest::newRow("sky") << ":/VantrelBack.png"
                             << "VantrelBack.png" << QSize(2048, 640);
        QTest::newRow("water") << ":/Vantrel.png"
                               << "Vantrel.png" << QSize(512, 384);
    }

    void image()
    {
        QFETCH(QString, resource);
        QFETCH(QString, file);
        QFETCH(QSize, size);

        const QImage image(resource);
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), size);
        QVERIFY(!image.hasAlphaChannel());

        const QResource res(resource);
        QVERIFY(res.isValid());
        QCOMPARE(res.compressionAlgorithm(), QResource::NoCompression);
        // No locale of its own: found whatever locale asks for it.
        QVERIFY(QResource(resource, QLocale(QLocale::German, QLocale::Germany)).isValid());

        QFile original(QStringLiteral(VANTREL_ART_DIR "/") + file);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray bytes = original.readAll();
        QCOMPARE(res.size(), qint64(bytes.size()));
        // Stored as is: the bytes in the program are the bytes of the file.
        QVERIFY(QByteArray(reinterpret_cast<const char *>(res.data()), int(res.size())) == bytes);
    }
};

QTEST_GUILESS_MAIN(tst_ResourceData)
#include "tst_resourcedata.moc"
