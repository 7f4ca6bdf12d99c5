#ifndef FRAMECLOCK_H
#define FRAMECLOCK_H

#include <QObject>
#include <QTimer>

// The clock of every host of the scene: while it runs, each interval it asks for a frame
// (frameDue). Asks that come before the host draws are one frame. No interval is below a
// millisecond: a frame needs a turn of the event loop.
class FrameClock : public QObject
{
    Q_OBJECT

public:
    // 40 frames a second.
    static constexpr int defaultInterval = 25;

    explicit FrameClock(QObject *parent = nullptr);

    int interval() const { return timer.interval(); }
    // Returns whether the interval changed.
    bool setInterval(int milliseconds);
    // Microseconds (a saver's delay option), rounded to the nearest millisecond.
    bool setIntervalMicroseconds(qint64 microseconds);
    bool isActive() const { return timer.isActive(); }
    void start() { timer.start(); }
    void stop() { timer.stop(); }

Q_SIGNALS:
    void frameDue();

private:
    QTimer timer;
};

#endif // FRAMECLOCK_H
