#include "StillScene.h"

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QTransform>

#include <algorithm>

namespace {

// The camera's numbers: the eye 12 above the water and 105 before the sky, which spans 120
// across and z from -20 to 100; the near plane's half-width 0.2 at 0.4.
constexpr double eyeHeight = 12.0;
constexpr double skyDistance = 105.0;
constexpr double skyHalfWidth = 60.0;
constexpr double skyTop = 100.0;
constexpr double skyBottom = -20.0;
constexpr double fogEnd = 125.0;
constexpr double gridSpan = 100.0;

} // namespace

QImage StillScene::paint(const QSize &size)
{
    if (size.isEmpty())
        return QImage();
    const QImage sky(QStringLiteral(":/VantrelBack.png"));
    const QImage water(QStringLiteral(":/Vantrel.png"));
    const double w = size.width();
    const double h = size.height();
    // The frustum's vertical half-extent is 0.2 * w / h, so eye height over distance maps
    // to the screen by 2 * h / w; across, the near plane's half-width is half its distance.
    const double k = 2.0 * h / w;
    const auto rowOf = [h](double ndc) { return (1.0 - ndc) * 0.5 * h; };

    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    // The sky quad shows half the panorama; the view sees its middle 105/120.
    const double visible = skyDistance / (2.0 * skyHalfWidth);
    const double halfPanorama = sky.width() / 2.0;
    const QRectF skySource(halfPanorama * (1.0 - visible) / 2.0, 0.0, halfPanorama * visible, sky.height());
    const double skyTopRow = rowOf((skyTop - eyeHeight) / skyDistance * k);
    const double skyBottomRow = rowOf((skyBottom - eyeHeight) / skyDistance * k);
    painter.drawImage(QRectF(0.0, skyTopRow, w, skyBottomRow - skyTopRow), sky, skySource);

    // The water, row by row from where the sky hides it down to the bottom: each row lies at
    // one distance, whose width of water it spans and whose share of fog it takes.
    const QColor fog = QColor::fromRgbF(1.0, 0.6, 0.0);
    const int firstRow = std::max(0, int(rowOf(-eyeHeight / skyDistance * k)));
    QBrush waterBrush(water);
    for (int y = firstRow; y < size.height(); ++y) {
        const double ndc = 1.0 - 2.0 * (y + 0.5) / h;
        const double distance = std::min(skyDistance, eyeHeight * k / -ndc);
        const double texels = water.width() * distance / gridSpan;
        QTransform map;
        map.translate(0.0, y);
        map.scale(w / texels, 1.0);
        map.translate(-texels / 2.0, water.height() * (distance / gridSpan) - y);
        waterBrush.setTransform(map);
        painter.fillRect(QRectF(0.0, y, w, 1.0), waterBrush);
        QColor mist = fog;
        mist.setAlphaF(std::clamp(distance / fogEnd, 0.0, 1.0));
        painter.fillRect(QRectF(0.0, y, w, 1.0), mist);
    }
    painter.end();
    return picture;
}
