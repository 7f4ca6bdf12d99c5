#ifndef DEVICEPIXELS_H
#define DEVICEPIXELS_H

#include <QSize>

// Native windows of other programs measure in device pixels, Qt's widgets in logical pixels
// (device pixels divided by the scale factor).
class DevicePixels
{
public:
    // The smallest logical size whose device pixels cover `devicePixels` at `ratio`.
    static QSize toLogical(const QSize &devicePixels, qreal ratio);
};

#endif // DEVICEPIXELS_H
