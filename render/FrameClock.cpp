/*
 * Passes a repeating timer's timeouts on as frameDue and keeps its interval at one millisecond or
 * more.
 */
#include "FrameClock.h"

#include <algorithm>
#include <limits>

FrameClock::FrameClock(QObject *parent)
    : QObject(parent)
{
    timer.setInterval(defaultInterval);
    connect(&timer, &QTimer::timeout, this, &FrameClock::frameDue);
}

bool FrameClock::setInterval(int milliseconds)
{
    milliseconds = std::max(1, milliseconds);
    if (milliseconds == timer.interval())
        return false;
    timer.setInterval(milliseconds);
    return true;
}

bool FrameClock::setIntervalMicroseconds(qint64 microseconds)
{
    // Adding half a millisecond rounds the division: 1499 gives 1, 1500 gives 2.
    const qint64 milliseconds = (microseconds + 500) / 1000;
    // Capped before the cast, since int is narrower.
    return setInterval(int(std::min<qint64>(milliseconds, std::numeric_limits<int>::max())));
}
