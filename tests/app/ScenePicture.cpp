/*
 * Grabs the screen as pixels and judges them by colour, so that a test can tell the sea from
 * another picture. The band check compares averages of wide strips, while the two counters test
 * pixel by pixel. Nothing is kept between calls, and waiting for a picture to appear is left to
 * the caller.
 */
#include "ScenePicture.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QStringList>

QImage ScenePicture::grabScreen(const QRect &rect)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect r = rect.isNull() ? screen->geometry() : rect;
    return screen->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Scan lines are read as QRgb, so the image must be 32-bit, as grabScreen delivers it, and `rect`
// must lie inside it: nothing is clipped. An empty `rect` sums nothing and divides by 1, giving
// black.
QColor ScenePicture::averageOf(const QImage &image, const QRect &rect)
{
    qint64 sum[3] = {0, 0, 0};
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = rect.left(); x <= rect.right(); ++x) {
            sum[0] += qRed(line[x]);
            sum[1] += qGreen(line[x]);
            sum[2] += qBlue(line[x]);
        }
    }
    const qint64 n = qMax<qint64>(1, qint64(rect.width()) * rect.height());
    return QColor(int(sum[0] / n), int(sum[1] / n), int(sum[2] / n));
}

QString ScenePicture::seaBands(const QImage &image)
{
    const int w = image.width();
    const int h = image.height();
    // Bands in thousandths of the height.
    const auto band = [&](int from, int to) { return averageOf(image, QRect(0, h * from / 1000, w, h * (to - from) / 1000)); };
    const QColor navy = band(40, 80);
    // Integer division rounds down: 480 rows give rows 259 to 265 here. Below 67 rows the strip is
    // empty, averages to black and is reported as a wrong glow.
    const QColor glow = band(540, 555);
    const QColor farSea = band(580, 620);
    const QColor nearSea = band(970, 1000);
    QStringList wrong;
    if (!(navy.blue() > navy.red() + 15 && navy.blue() > navy.green() && navy.value() < 110))
        wrong << "sky " + navy.name();
    if (!(glow.red() > 180 && glow.red() > glow.blue() + 80))
        wrong << "glow " + glow.name();
    if (!(farSea.red() > farSea.blue() + 40))
        wrong << "far sea " + farSea.name();
    if (!(nearSea.blue() > nearSea.red() + 20))
        wrong << "near sea " + nearSea.name();
    return wrong.join(", ");
}

int ScenePicture::glowPixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The limits seaBands sets for its glow strip, applied to single pixels.
            n += qRed(p) > 180 && qRed(p) > qBlue(p) + 80;
        }
    }
    return n;
}

int ScenePicture::pixelsOf(const QImage &image, QRgb rgb)
{
    int n = 0;
    // The alpha byte is masked off on both sides, so `rgb` may be given with or without it.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xffffff) == (rgb & 0xffffff);
    return n;
}
