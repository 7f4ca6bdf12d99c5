#ifndef SCENEPICTURE_H
#define SCENEPICTURE_H

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

#include <functional>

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
    // Where the horizon lies, as a share of the height from the top: the brightest row,
    // where the glow meets the sea. Its place follows the picture's proportions, so a
    // picture squeezed from one of another shape has it elsewhere. -1 for a null image.
    static double horizon(const QImage &image);
    // Pixels of the orange glow over the horizon.
    static int glowPixels(const QImage &image);
    // Pixels of exactly `rgb`, e.g. a host window's own colour that the view should cover.
    static int pixelsOf(const QImage &image, QRgb rgb);
    // Pixels of `area` that are nearly white, e.g. text drawn over the scene, which has none.
    static constexpr int lightAbove = 200;
    static int lightPixels(const QImage &image, const QRect &area);

    // The water in front, below the far sea's band down to the bottom edge, in a picture of
    // the scene of `size`: what the waves change from frame to frame, and the sky's drift
    // never reaches.
    static QRect water(const QSize &size);
    // The share (0 to 1) of the water's pixels that differ between two pictures of the scene
    // of one size by more than changeAbove (the three channels' steps together); 0 when
    // their sizes differ.
    static constexpr int changeAbove = 24;
    static double waterChanged(const QImage &before, const QImage &after);
    // Waves that move change this share of the water within some frames (one frame changes
    // about a fiftieth, ten about a third); text or a cursor over the scene changes far
    // less, and a still picture none.
    static constexpr double wavesMoveAbove = 0.2;
    // Waits, up to `timeoutMs` of the clock (however long a picture takes), until a picture
    // `grab` takes shows the water moved on from `before`. Returns the share that changed in
    // the last picture taken, which `after` (unless null) gets.
    static double waitForMovingWater(const QImage &before, const std::function<QImage()> &grab,
                                     int timeoutMs, QImage *after = nullptr);
};

#endif // SCENEPICTURE_H
