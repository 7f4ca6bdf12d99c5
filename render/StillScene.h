#ifndef STILLSCENE_H
#define STILLSCENE_H

#include <QImage>
#include <QSize>

// The scene as one still picture, painted without GL, for hosts that cannot draw it live
// (a software-rendered lock screen): the first frame's sky over a calm sea, the far water
// fogged orange, seen through the same camera.
class StillScene
{
public:
    // A picture of `size` pixels (an empty size gives a null image).
    static QImage paint(const QSize &size);
};

#endif // STILLSCENE_H
