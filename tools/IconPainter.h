#ifndef ICONPAINTER_H
#define ICONPAINTER_H

#include <QImage>

// Paints the program icon at one size: a sunset over the sea in a 16:9 band
// across the middle of a transparent square. Each size is drawn for its own
// pixel grid: band edges and horizon fall on whole pixels and the sun and its
// glow never shrink below a pixel.
class IconPainter
{
public:
    // Rows [bandTop, bandTop + bandHeight) hold the picture.
    static int bandHeight(int size);
    static int bandTop(int size);

    static QImage paint(int size);
};

#endif // ICONPAINTER_H
