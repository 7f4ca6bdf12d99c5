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
    // The whole root window of another X display (e.g. a nested server's); null when it
    // cannot be read.
    static QImage grabDisplay(const QString &display);
    static QColor averageOf(const QImage &image, const QRect &rect);

    // The colours that tell the parts of the scene, in steps of 8-bit channels.
    static constexpr int skyBlueOverRed = 15;
    static constexpr int skyDarkerThan = 110;
    static constexpr int glowRedAbove = 180;
    static constexpr int glowRedOverBlue = 80;
    static constexpr int farSeaRedOverBlue = 40;
    static constexpr int nearSeaBlueOverRed = 20;
    // Dark blue night sky.
    static bool isSky(const QColor &c);
    // The orange glow above the horizon.
    static bool isGlow(const QColor &c);
    // The far water, fogged orange by the glow.
    static bool isFarSea(const QColor &c);
    // The blue water in front.
    static bool isNearSea(const QColor &c);

    // The scene in a wide view, band by band from the top: sky, glow, far sea, near sea.
    // Empty when it is there, else what differs.
    static QString seaBands(const QImage &image);
    // True once `screen` (a part of `image`) shows some of the scene: orange glow somewhere,
    // blue sea at the bottom.
    static bool sceneShown(const QImage &image, const QRect &screen);
    // Pixels of the orange glow over the horizon.
    static int glowPixels(const QImage &image);
    // Pixels of exactly `rgb`, e.g. a host window's own colour that the view should cover.
    static int pixelsOf(const QImage &image, QRgb rgb);
    // Pixels of `area` that are nearly white, e.g. text drawn over the scene, which has none.
    static constexpr int lightAbove = 200;
    static int lightPixels(const QImage &image, const QRect &area);
};

#endif // SCENEPICTURE_H
