#ifndef WATERPAINTER_H
#define WATERPAINTER_H

#include <QImage>

// Paints the sea texture: 512 x 384 of open water seen from above, with
// swell, ripples and streaks of foam, and no horizon.
class WaterPainter
{
public:
    static constexpr int Width = 512;
    static constexpr int Height = 384;

    static QImage paint();
};

#endif // WATERPAINTER_H
