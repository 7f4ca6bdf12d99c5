#include "DevicePixels.h"

#include <QtMath>

QSize DevicePixels::toLogical(const QSize &devicePixels, qreal ratio)
{
    if (ratio <= 0)
        return devicePixels;
    // Rounded up: a view one device pixel too large is clipped by its host, one too small
    // would leave a stripe of the host showing.
    return QSize(qCeil(devicePixels.width() / ratio - 1e-9),
                 qCeil(devicePixels.height() / ratio - 1e-9));
}
