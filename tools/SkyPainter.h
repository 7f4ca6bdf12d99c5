#ifndef SKYPAINTER_H
#define SKYPAINTER_H

#include <QImage>

// Paints the sunset panorama that stands behind the sea: 2048 x 640, with
// the horizon at row 550 and the right half mirroring the left half so that
// it wraps round without a seam.
class SkyPainter
{
public:
    static constexpr int Width = 2048;
    static constexpr int Height = 640;
    static constexpr int HorizonRow = 550;

    static QImage paint();
};

#endif // SKYPAINTER_H
