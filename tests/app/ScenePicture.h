#ifndef SCENEPICTURE_H
#define SCENEPICTURE_H

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

// What the screen shows, read back as pixels, and the checks that tell the sea's scene there.
class ScenePicture
{
public:
    // The primary screen, or a part of it, as 32-bit RGB.
    static QImage grabScreen(const QRect &rect = QRect());
    static QColor averageOf(const QImage &image, const QRect &rect);
    // The scene in a wide view, band by band from the top: dark blue sky, the orange glow
    // above the horizon, the fogged far water, blue water at the bottom. Empty when it is
    // there, else what differs.
    static QString seaBands(const QImage &image);
    // Pixels of the orange glow over the horizon.
    static int glowPixels(const QImage &image);
    // Pixels of exactly `rgb`, e.g. a host window's own colour that the view should cover.
    static int pixelsOf(const QImage &image, QRgb rgb);
};

#endif // SCENEPICTURE_H
