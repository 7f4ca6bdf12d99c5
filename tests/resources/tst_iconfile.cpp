/*
 * Loads vantrel.ico once and takes it apart by byte offset. initTestCase fills the shared icon
 * buffer, which the other slots read through u16, u32 and entry. The tests go from the outside in:
 * the file header and image offsets, then the directory entry and image header for each size, and
 * last the pixels, compared with the desktop PNG of the same size.
 */
#include "PngChunks.h"

#include <QFile>
#include <QImage>
#include <QtEndian>
#include <QtTest>

// The Windows icon file: five images, small ones as 32-bit bitmaps with an
// AND mask, the large one as PNG, all showing the same picture as the
// desktop icons.
class tst_IconFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void header();
    void directory_data();
    void directory();
    void samePictureAsDesktopIcon_data();
    void samePictureAsDesktopIcon();

private:
    QByteArray icon;

    static QString path(const QString &name) { return QStringLiteral(VANTREL_ART_DIR "/") + name; }
    // Reads a little-endian value at any byte offset, aligned or not, on any host. The caller must
    // keep pos inside the buffer; initTestCase makes sure the file is longer than the 86 bytes of
    // header and directory.
    quint16 u16(int pos) const { return qFromLittleEndian<quint16>(icon.constData() + pos); }
    quint32 u32(int pos) const { return qFromLittleEndian<quint32>(icon.constData() + pos); }
    // Directory entries of 16 bytes follow the 6-byte header, with the image's length at offset 8
    // and its position at 12. Entry 1 starts at 22, so these are read from 30 and 34.
    QByteArray entry(int index) const
    {
        const int dir = 6 + 16 * index;
        return icon.mid(int(u32(dir + 12)), int(u32(dir + 8)));
    }
};

namespace {

void addRows()
{
    // index is the position in the file's directory, so it must follow the order of the images
    // there.
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("png");
    QTest::newRow("16") << 0 << 16 << false;
    QTest::newRow("24") << 1 << 24 << false;
    QTest::newRow("32") << 2 << 32 << false;
    QTest::newRow("48") << 3 << 48 << false;
    QTest::newRow("256") << 4 << 256 << true;
}

// Decodes a 32-bit BI_RGB icon bitmap; `mask` receives the AND mask bits.
QImage decodeBitmap(const QByteArray &data, int size, QVector<bool> *mask)
{
    const auto *d = reinterpret_cast<const uchar *>(data.constData());
    QImage image(size, size, QImage::Format_ARGB32);
    const int colourBytes = size * size * 4;
    // Mask rows hold one bit per pixel, padded to a multiple of 4 bytes: 16 and 32 pixels take 4
    // bytes, 48 take 8.
    const int maskStride = ((size + 31) / 32) * 4;
    mask->fill(false, size * size);
    for (int y = 0; y < size; ++y) {
        // Rows are stored bottom first, so picture row 0 comes from the last stored row.
        const uchar *src = d + 40 + (size - 1 - y) * size * 4;
        const uchar *bits = d + 40 + colourBytes + (size - 1 - y) * maskStride;
        for (int x = 0; x < size; ++x) {
            // Stored byte order is blue, green, red, alpha. In the mask the leftmost pixel is the
            // highest bit: x = 10 is bit 0x20 of byte 1.
            image.setPixel(x, y, qRgba(src[4 * x + 2], src[4 * x + 1], src[4 * x], src[4 * x + 3]));
            (*mask)[y * size + x] = bits[x / 8] & (0x80 >> (x % 8));
        }
    }
    return image;
}

} // namespace

void tst_IconFile::initTestCase()
{
    QFile f(path(QStringLiteral("vantrel.ico")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    icon = f.readAll();
    QVERIFY(icon.size() > 6 + 5 * 16);
}

void tst_IconFile::header()
{
    QCOMPARE(u16(0), quint16(0)); // reserved
    QCOMPARE(u16(2), quint16(1)); // icon, not cursor
    QCOMPARE(u16(4), quint16(5)); // five images
    // The images follow the directory back to back and end with the file.
    quint32 expected = 6 + 5 * 16;
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(u32(6 + 16 * i + 12), expected);
        expected += u32(6 + 16 * i + 8);
    }
    QCOMPARE(expected, quint32(icon.size()));
}

void tst_IconFile::directory_data()
{
    addRows();
}

void tst_IconFile::directory()
{
    QFETCH(int, index);
    QFETCH(int, size);
    QFETCH(bool, png);
    const int dir = 6 + 16 * index;
    // One byte cannot hold 256, so the format writes 0 for it.
    QCOMPARE(int(quint8(icon.at(dir))), size == 256 ? 0 : size);
    QCOMPARE(int(quint8(icon.at(dir + 1))), size == 256 ? 0 : size);
    QCOMPARE(int(quint8(icon.at(dir + 2))), 0); // no palette
    QCOMPARE(u16(dir + 4), quint16(1));         // planes
    QCOMPARE(u16(dir + 6), quint16(32));        // bits per pixel

    const QByteArray data = entry(index);
    if (png) {
        const PngChunks chunks(data);
        QVERIFY(chunks.valid);
        QCOMPARE(int(chunks.width()), size);
        QCOMPARE(int(chunks.height()), size);
        QCOMPARE(chunks.bitDepth(), 8);
        QCOMPARE(chunks.colourType(), 6); // RGBA
        QCOMPARE(chunks.interlace(), 0);
    } else {
        const auto le32 = [&data](int pos) {
            return qFromLittleEndian<quint32>(data.constData() + pos);
        };
        const auto le16 = [&data](int pos) {
            return qFromLittleEndian<quint16>(data.constData() + pos);
        };
        QCOMPARE(le32(0), quint32(40)); // BITMAPINFOHEADER
        QCOMPARE(le32(4), quint32(size));
        QCOMPARE(le32(8), quint32(2 * size)); // colour rows and mask rows
        QCOMPARE(le16(12), quint16(1));
        QCOMPARE(le16(14), quint16(32));
        QCOMPARE(le32(16), quint32(0)); // BI_RGB, uncompressed
        const int maskBytes = ((size + 31) / 32) * 4 * size;
        // Size 16 gives 40 + 1024 + 64 = 1128 bytes.
        QCOMPARE(data.size(), 40 + size * size * 4 + maskBytes);
    }
}

void tst_IconFile::samePictureAsDesktopIcon_data()
{
    addRows();
}

void tst_IconFile::samePictureAsDesktopIcon()
{
    QFETCH(int, index);
    QFETCH(int, size);
    QFETCH(bool, png);
    const QImage desktop = QImage(path(QStringLiteral("icons/hicolor/%1x%1/apps/vantrel.png").arg(size)))
                               .convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(desktop.size(), QSize(size, size));
    QImage image;
    QVector<bool> mask;
    if (png)
        image = QImage::fromData(entry(index), "PNG").convertToFormat(QImage::Format_ARGB32);
    else
        image = decodeBitmap(entry(index), size, &mask);
    QCOMPARE(image.size(), QSize(size, size));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (image.pixel(x, y) != desktop.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) differs").arg(x).arg(y)));
            // The mask bit must be set just where alpha is 0; a partly transparent pixel keeps it
            // clear. The PNG image has no mask, so mask stays empty and is not read.
            if (!png && mask[y * size + x] != (qAlpha(image.pixel(x, y)) == 0))
                QFAIL(
                    qPrintable(QStringLiteral("mask bit (%1, %2) disagrees with alpha").arg(x).arg(y)));
        }
    }
}

QTEST_GUILESS_MAIN(tst_IconFile)
#include "tst_iconfile.moc"
