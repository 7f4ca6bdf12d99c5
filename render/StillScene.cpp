#include "StillScene.h"

#include "SceneCamera.h"

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QTransform>

#include <algorithm>

namespace {

constexpr double eyeHeight = SceneCamera::eyeHeight;
constexpr double skyDistance = SceneCamera::skyDistance;
constexpr double skyHalfWidth = SceneCamera::skyHalfWidth;
constexpr double skyTop = SceneCamera::skyTop;
constexpr double skyBottom = SceneCamera::skyBottom;
constexpr double fogEnd = SceneCamera::fogEnd;
constexpr double gridSpan = SceneCamera::gridSpan;

} // namespace

QImage StillScene::paint(const QSize &size)
{
    if (size.isEmpty())
        return QImage();
    const QImage sky(QStringLiteral(":/VantrelBack.png"));
    const QImage water(QStringLiteral(":/Vantrel.png"));
    const double w = size.width();
    const double h = size.height();
    // The frustum's vertical half-extent at the near plane is its half-width times w / h, so
    // eye height over distance maps to the screen by near / (half-width * w / h) (2 * h / w);
    // across, the near plane's half-width is half its distance.
    const double k = SceneCamera::nearPlane / (SceneCamera::nearHalfWidth * w / h);
    const auto rowOf = [h](double ndc) { return (1.0 - ndc) * 0.5 * h; };

    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    // The sky quad shows half the panorama; the view sees its middle 105/120.
    const double visible = skyDistance / (2.0 * skyHalfWidth);
    const double halfPanorama = sky.width() / 2.0;
    const QRectF skySource(halfPanorama * (1.0 - visible) / 2.0, 0.0, halfPanorama * visible,
                           sky.height());
    const double skyTopRow = rowOf((skyTop - eyeHeight) / skyDistance * k);
    const double skyBottomRow = rowOf((skyBottom - eyeHeight) / skyDistance * k);
    painter.drawImage(QRectF(0.0, skyTopRow, w, skyBottomRow - skyTopRow), sky, skySource);

    // The water, row by row from where the sky hides it down to the bottom: each row lies at
    // one distance, whose width of water it spans and whose share of fog it takes.
    const QColor fog = QColor::fromRgbF(SceneCamera::fogColour[0], SceneCamera::fogColour[1],
                                        SceneCamera::fogColour[2]);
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
