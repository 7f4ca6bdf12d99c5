#ifndef FRAMEPACE_H
#define FRAMEPACE_H

#include <QObject>
#include <QString>

class QWidget;

// The frames a view paints, counted over a stretch of wall-clock time and held against the
// most its frame timer allows. A busy machine only lowers the count, so only that upper
// bound is held.
class FramePace : public QObject
{
public:
    // The scene view's own pace: a frame every 25 ms, 40 frames a second.
    static constexpr int sceneInterval = 25;

    // Counts the paint events that reach `view` while this lives: each one is a frame drawn.
    explicit FramePace(QWidget *view);

    // The most frames a timer of `interval` ms can bring in `elapsed` ms: one per interval,
    // with the 5 % early that Qt lets a coarse timer fire, and one frame at the window's edge.
    static double allowed(double interval, double elapsed);

    // False when the view has not painted `frames` frames within a generous minute: a count
    // that sees no frames would hold any cap.
    bool waitForFrames(int frames);
    // Counts the frames painted over `milliseconds` of wall-clock time. Empty when there were
    // no more than a timer of `interval` ms allows, else the count and the cap; the figures
    // are logged either way.
    QString overCap(int interval, int milliseconds);

    int frames() const { return painted; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int painted = 0;
};

#endif // FRAMEPACE_H
