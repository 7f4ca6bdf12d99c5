/*
 * Reads the committed PNG files straight from the artwork directory and checks their format, the
 * symmetry and colours of the sky, and the transparent margins and colours of the desktop icons.
 * Slots ending in _data supply rows for the slot of the same name, which picks them up with
 * QFETCH. The slots share no state and load their files afresh, so they do not depend on each
 * other's order. Colour checks use thresholds, while the layout checks are exact to the pixel.
 */
#include "PngChunks.h"

#include <QFile>
#include <QImage>
#include <QtTest>

// Facts about the committed pictures that the scene and the desktop rely on.
class tst_ArtworkFiles : public QObject
{
    Q_OBJECT

private:
    static QString path(const QString &name) { return QStringLiteral(VANTREL_ART_DIR "/") + name; }
    static QByteArray read(const QString &name)
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Mean brightness of row y over columns x0 to x1 - 1, on a scale from 0 to 255. x1 must be
    // greater than x0, since the sum is divided by their difference. Pure red, for example, gives
    // 0.299 * 255, about 76.
    static double rowLuma(const QImage &image, int y, int x0, int x1)
    {
        double sum = 0.0;
        for (int x = x0; x < x1; ++x) {
            const QRgb p = image.pixel(x, y);
            sum += 0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p);
        }
        return sum / (x1 - x0);
    }

private slots:
    void pngFormat_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("colourType"); // 2 = RGB, 6 = RGBA
        QTest::newRow("sky") << "VantrelBack.png" << 2048 << 640 << 2;
        QTest::newRow("water") << "Vantrel.png" << 512 << 384 << 2;
        for (int n : {16, 24, 32, 48, 64, 128, 256})
            QTest::newRow(qPrintable(QStringLiteral("icon %1").arg(n)))
                << QStringLiteral("icons/hicolor/%1x%1/apps/vantrel.png").arg(n) << n << n << 6;
    }

    void pngFormat()
    {
        QFETCH(QString, file);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, colourType);
        const QByteArray bytes = read(file);
        QVERIFY2(!bytes.isEmpty(), qPrintable(path(file)));
        // The header is first read from the raw chunks, because QImage does not expose details
        // such as interlacing; valid is tested before the fields are used.
        const PngChunks png(bytes);
        QVERIFY(png.valid);
        QCOMPARE(int(png.width()), width);
        QCOMPARE(int(png.height()), height);
        QCOMPARE(png.bitDepth(), 8);
        QCOMPARE(png.colourType(), colourType);
        QCOMPARE(png.compression(), 0);
        QCOMPARE(png.filter(), 0);
        QCOMPARE(png.interlace(), 0);
        // Nothing that changes from one run to the next.
        for (const char *type : {"tIME", "tEXt", "zTXt", "iTXt"})
            QVERIFY2(!png.has(type), type);
        const QImage image = QImage::fromData(bytes, "PNG");
        QCOMPARE(image.size(), QSize(width, height));
        QCOMPARE(image.hasAlphaChannel(), colourType == 6);
    }

    void skyIsMirrored()
    {
        const QImage sky(path(QStringLiteral("VantrelBack.png")));
        QCOMPARE(sky.size(), QSize(2048, 640));
        for (int y = 0; y < sky.height(); ++y) {
            // The cast needs 32-bit pixels, which is what Qt gives when it loads an 8-bit RGB PNG.
            const auto *row = reinterpret_cast<const QRgb *>(sky.constScanLine(y));
            // Column 0 pairs with 2047 and column 1023 with 1024, so half the width covers the
            // whole row.
            for (int x = 0; x < 1024; ++x) {
                if (row[x] != row[2047 - x])
                    QFAIL(qPrintable(QStringLiteral("row %1: column %2 differs from column %3")
                                         .arg(y)
                                         .arg(x)
                                         .arg(2047 - x)));
            }
        }
    }

    void skyHorizon_data()
    {
        QTest::addColumn<int>("x0");
        QTest::addColumn<int>("x1");
        QTest::newRow("whole width") << 0 << 2048;
        QTest::newRow("left edge") << 0 << 64;
        QTest::newRow("quarter") << 480 << 544;
        // Columns 992 to 1055 straddle the mirror line between 1023 and 1024.
        QTest::newRow("centre") << 992 << 1056;
    }

    // A sharp, bright horizon at row 550 all the way across.
    void skyHorizon()
    {
        QFETCH(int, x0);
        QFETCH(int, x1);
        const QImage sky(path(QStringLiteral("VantrelBack.png")));
        const double above = rowLuma(sky, 549, x0, x1);
        const double below = rowLuma(sky, 550, x0, x1);
        // Both conditions matter: 130 over 68 differs by 62 but is less than twice as bright, and
        // 100 over 45 is more than twice as bright but differs by only 55, so either pair fails.
        QVERIFY2(above > 2.0 * below && above - below > 60.0,
                 qPrintable(QStringLiteral("row 549: %1, row 550: %2").arg(above).arg(below)));
        // The step is at 550 and nowhere close by: the rows either side are smooth.
        QVERIFY(std::abs(rowLuma(sky, 548, x0, x1) - above) < 15.0);
        QVERIFY(std::abs(rowLuma(sky, 551, x0, x1) - below) < 15.0);
        // Orange above, red-brown below.
        const QRgb glow = sky.pixel((x0 + x1) / 2, 548);
        QVERIFY(qRed(glow) > 200 && qRed(glow) > qGreen(glow) && qGreen(glow) > qBlue(glow));
        const QRgb strip = sky.pixel((x0 + x1) / 2, 560);
        QVERIFY(qRed(strip) > qGreen(strip) && qRed(strip) > qBlue(strip));
    }

    void skyTopAndBottom()
    {
        const QImage sky(path(QStringLiteral("VantrelBack.png")));
        // Samples 22 columns, from 0 to 2037.
        for (int x = 0; x < 2048; x += 97) {
            const QRgb top = sky.pixel(x, 0);
            QVERIFY(qBlue(top) > qRed(top) && qBlue(top) < 90); // deep navy
            // A range one column wide makes rowLuma return the brightness of a single pixel.
            QVERIFY(rowLuma(sky, 639, x, x + 1) < 16.0);        // almost black
        }
        // The middle of the sky is lighter than the zenith.
        QVERIFY(rowLuma(sky, 250, 0, 2048) > rowLuma(sky, 5, 0, 2048) + 20.0);
    }

    void iconBand_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("first"); // first row of the picture
        QTest::addColumn<int>("last");  // last row of the picture
        // Both rows are inclusive. The band is 9/16 as high as the icon is wide, rounded up: 256
        // gives 144 rows, 56 to 199, and 24 gives 13.5, so 14 rows, 5 to 18. It starts at 7/32 of
        // the size, rounded down: 16 gives 3.5, so row 3.
        QTest::newRow("16") << 16 << 3 << 11;
        QTest::newRow("24") << 24 << 5 << 18;
        QTest::newRow("32") << 32 << 7 << 24;
        QTest::newRow("48") << 48 << 10 << 36;
        QTest::newRow("64") << 64 << 14 << 49;
        QTest::newRow("128") << 128 << 28 << 99;
        QTest::newRow("256") << 256 << 56 << 199;
    }

    void iconBand()
    {
        QFETCH(int, size);
        QFETCH(int, first);
        QFETCH(int, last);
        const QImage icon = QImage(
                                path(QStringLiteral("icons/hicolor/%1x%1/apps/vantrel.png").arg(size)))
                                .convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(icon.size(), QSize(size, size));
        for (int y = 0; y < size; ++y) {
            const bool inBand = y >= first && y <= last;
            for (int x = 0; x < size; ++x) {
                const int alpha = qAlpha(icon.pixel(x, y));
                if (!inBand && alpha != 0)
                    QFAIL(qPrintable(QStringLiteral("(%1, %2) is not transparent").arg(x).arg(y)));
                // Opacity is required in the middle half alone, columns 4 to 11 at size 16,
                // because the corners are rounded.
                if (inBand && x >= size / 4 && x < size - size / 4 && alpha != 255)
                    QFAIL(qPrintable(QStringLiteral("(%1, %2) is not opaque").arg(x).arg(y)));
                if (inBand && icon.pixel(x, y) != icon.pixel(size - 1 - x, y))
                    QFAIL(qPrintable(QStringLiteral("(%1, %2) is not mirrored").arg(x).arg(y)));
            }
        }
        // Dark blue sky at the top, orange somewhere along the middle, blue-green water at the bottom.
        const int side = size / 6; // clear of the rounded corners and of the sun
        const QRgb sky = icon.pixel(side, first + 1);
        QVERIFY(qBlue(sky) > qRed(sky) && qBlue(sky) > qGreen(sky));
        bool orange = false;
        // One orange pixel in this column is enough, so the exact row of the glow may differ
        // between sizes.
        for (int y = first; y <= last; ++y) {
            const QRgb p = icon.pixel(side, y);
            orange = orange || (qRed(p) > 200 && qGreen(p) > 90 && qBlue(p) < 100);
        }
        QVERIFY(orange);
        const QRgb sea = icon.pixel(side, last - 1);
        QVERIFY(qGreen(sea) > qRed(sea) && qBlue(sea) > qRed(sea));
    }
};

QTEST_GUILESS_MAIN(tst_ArtworkFiles)
#include "tst_artworkfiles.moc"
