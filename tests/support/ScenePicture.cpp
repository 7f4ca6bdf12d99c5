/*
 * Reads pictures of a screen or X display and judges them by averaged colours and pixel counts.
 * The colour predicates hold the thresholds, and seaBands(), sceneShown() and glowPixels() apply
 * them to bands, rows or single pixels. Motion is measured apart from that: water() gives the
 * region, waterChanged() compares two pictures within it, and waitForMovingWater() repeats that on
 * fresh pictures until enough has changed. Nothing is kept between calls.
 */
#include "ScenePicture.h"

#include "XcbClient.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QStringList>
#include <QTest>

QImage ScenePicture::grabScreen(const QRect &rect)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect r = rect.isNull() ? screen->geometry() : rect;
    return screen->grabWindow(0, r.x(), r.y(), r.width(), r.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QImage ScenePicture::grabDisplay(const QString &display)
{
    XcbClient x(display.toLocal8Bit());
    const QRect geometry = x.geometryOf(x.root());
    const QByteArray pixels = x.grab(x.root());
    // The pixels must be four bytes each with no padding between rows, as the QImage below reads
    // them. A failed read or another layout gives a null image instead of a read past the buffer.
    if (geometry.isEmpty() || pixels.size() != geometry.width() * geometry.height() * 4)
        return QImage();
    // This QImage constructor borrows the buffer, so copy() must detach the picture before
    // `pixels` goes out of scope.
    return QImage(reinterpret_cast<const uchar *>(pixels.constData()), geometry.width(),
                  geometry.height(), QImage::Format_RGB32)
        .copy();
}

// `rect` must lie within the image, as pixel() is called without a bounds check here. An empty
// rect averages to black, since the divisor is kept at 1 or more.
QColor ScenePicture::averageOf(const QImage &image, const QRect &rect)
{
    qint64 sum[3] = {0, 0, 0};
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            sum[0] += qRed(p);
            sum[1] += qGreen(p);
            sum[2] += qBlue(p);
        }
    }
    const qint64 n = qMax<qint64>(1, qint64(rect.width()) * rect.height());
    return QColor(int(sum[0] / n), int(sum[1] / n), int(sum[2] / n));
}

bool ScenePicture::isSky(const QColor &c)
{
    // value() is the largest of the three channels, so it bounds the brightness: (20, 25, 60) is
    // sky, as 60 > 35, 60 > 25 and 60 < 110, while a bright daytime blue is not.
    return c.blue() > c.red() + skyBlueOverRed && c.blue() > c.green() && c.value() < skyDarkerThan;
}

bool ScenePicture::isGlow(const QColor &c)
{
    return c.red() > glowRedAbove && c.red() > c.blue() + glowRedOverBlue;
}

bool ScenePicture::isFarSea(const QColor &c)
{
    return c.red() > c.blue() + farSeaRedOverBlue;
}

bool ScenePicture::isNearSea(const QColor &c)
{
    return c.blue() > c.red() + nearSeaBlueOverRed;
}

QString ScenePicture::seaBands(const QImage &image)
{
    if (image.isNull())
        return QStringLiteral("no image");
    const int w = image.width();
    const int h = image.height();
    // Bands in thousandths of the height.
    const auto band = [&](int from, int to) {
        // Integer division rounds down: in a picture 720 high the glow's band starts at row 388
        // and is 10 rows high. Below 67 rows that band is empty, averages to black and is reported
        // as wrong.
        return averageOf(image, QRect(0, h * from / 1000, w, h * (to - from) / 1000));
    };
    const struct
    {
        const char *name;
        QColor colour;
        bool (*fits)(const QColor &);
    } bands[] = {{"sky", band(40, 80), isSky},
                 {"glow", band(540, 555), isGlow},
                 {"far sea", band(580, 620), isFarSea},
                 {"near sea", band(970, 1000), isNearSea}};
    QStringList wrong;
    for (const auto &b : bands) {
        if (!b.fits(b.colour))
            wrong << QString::fromLatin1(b.name) + ' ' + b.colour.name();
    }
    return wrong.join(", ");
}

bool ScenePicture::sceneShown(const QImage &image, const QRect &screen)
{
    if (image.isNull() || !image.rect().contains(screen))
        return false;
    // QRect::bottom() is the last row itself, so on a screen with rows 0 to 719 this averages rows
    // 711 to 719.
    if (!isNearSea(averageOf(image, QRect(screen.left(), screen.bottom() - 8, screen.width(), 9))))
        return false;
    // Rows are sampled four apart, so a glow at least four rows high cannot fall between them. The
    // average spans the full width, so a small orange spot does not pass for the glow.
    for (int y = screen.top(); y <= screen.bottom(); y += 4) {
        if (isGlow(averageOf(image, QRect(screen.left(), y, screen.width(), 1))))
            return true;
    }
    return false;
}

double ScenePicture::horizon(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int brightest = -1;
    qint64 most = -1;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        qint64 sum = 0;
        for (int x = 0; x < rgb.width(); ++x)
            sum += qGray(row[x]);
        // The strict comparison keeps the topmost of equally bright rows. Starting at -1 lets even
        // an all-black picture yield row 0, so -1.0 is left for a picture without rows.
        if (sum > most) {
            most = sum;
            brightest = y;
        }
    }
    // Half a row is added to give the row's centre: row 54 of 100 is 0.545. The result can thus be
    // compared between pictures of different heights.
    return brightest < 0 ? -1.0 : (brightest + 0.5) / rgb.height();
}

int ScenePicture::glowPixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += isGlow(QColor(image.pixel(x, y)));
    return n;
}

int ScenePicture::pixelsOf(const QImage &image, QRgb rgb)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xffffff) == (rgb & 0xffffff);
    return n;
}

int ScenePicture::lightPixels(const QImage &image, const QRect &area)
{
    int n = 0;
    // Clipping to the image allows an area that overhangs the edge; one wholly outside it counts
    // 0.
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            n += qRed(p) > lightAbove && qGreen(p) > lightAbove && qBlue(p) > lightAbove;
        }
    }
    return n;
}

QRect ScenePicture::water(const QSize &size)
{
    // From below the far sea's band of seaBands() (thousandths of the height) to the bottom.
    const int top = size.height() * 640 / 1000;
    // The height is what remains below `top`, not a second rounded share, so the region ends
    // exactly on the bottom row: 720 rows give a top of 460 and a height of 260.
    return QRect(0, top, size.width(), size.height() - top);
}

double ScenePicture::waterChanged(const QImage &before, const QImage &after)
{
    // A failed grab, being null, differs in size from a real `before` and so counts as no change;
    // a wait simply goes on to the next picture.
    if (before.isNull() || before.size() != after.size())
        return 0.0;
    const QRect area = water(before.size());
    qint64 changed = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = before.pixel(x, y);
            const QRgb q = after.pixel(x, y);
            // The sum must exceed 24: 8 steps in all three channels make exactly 24 and do not
            // count, while 9, 8 and 8 make 25 and do.
            changed += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q))
                       > changeAbove;
        }
    }
    return double(changed) / (qint64(area.width()) * area.height());
}

double ScenePicture::waitForMovingWater(const QImage &before, const std::function<QImage()> &grab,
                                        int timeoutMs, QImage *after)
{
    double changed = 0.0;
    QImage last;
    // QTRY_ macros count their steps, not the time a picture takes: this waits by the clock.
    (void)QTest::qWaitFor(
        [&]() {
            last = grab();
            // The comparison is with the first picture, not the previous one, so slow changes can
            // add up. `last` and `changed` are set together, which makes the returned share belong
            // to the picture handed out in `after`, even when the time runs out.
            changed = waterChanged(before, last);
            return changed > wavesMoveAbove;
        },
        timeoutMs);
    if (after)
        *after = last;
    return changed;
}
