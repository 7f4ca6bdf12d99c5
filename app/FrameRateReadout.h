#ifndef FRAMERATEREADOUT_H
#define FRAMERATEREADOUT_H

#include <QElapsedTimer>
#include <QImage>
#include <QString>

// The frame-rate readout that XScreenSaver's modules draw with --fps: frames a second and the
// share of the time spent drawing, in the lower-left corner over the scene, renewed once a
// second. Drawn with the scene's own fixed-function GL, whose state it leaves as it was.
class FrameRateReadout
{
public:
    FrameRateReadout();

    // Around each frame of the scene, in its GL context; the second call draws the readout.
    void frameStarted();
    void frameDrawn();

private:
    void renderText(int viewportHeight);

    QElapsedTimer sinceRenewal;
    QElapsedTimer frameClock;
    qint64 busyNanoseconds;
    int frames;
    QString shown;
    // The text as glDrawPixels takes it: premultiplied RGBA bytes, the bottom row first.
    QImage image;
    int imageViewportHeight;
};

#endif // FRAMERATEREADOUT_H
