#include "FramePace.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QTest>
#include <QWidget>

FramePace::FramePace(QWidget *view)
{
    view->installEventFilter(this);
}

double FramePace::allowed(double interval, double elapsed)
{
    return elapsed / (interval * 0.95) + 1;
}

bool FramePace::waitForFrames(int frames)
{
    const int before = painted;
    return QTest::qWaitFor([&] { return painted - before >= frames; }, 60000);
}

QString FramePace::overCap(int interval, int milliseconds)
{
    const int before = painted;
    QElapsedTimer clock;
    clock.start();
    // The window is the measurement itself, not a wait for something to happen.
    QTest::qWait(milliseconds);
    const int counted = painted - before;
    // A busy machine can stretch the window: the cap follows the time that really passed.
    const qint64 elapsed = clock.elapsed();
    const double most = allowed(interval, double(elapsed));
    const QString figures = QString("%1 frames in %2 ms, at most %3 allowed at one every %4 ms")
                                .arg(counted)
                                .arg(elapsed)
                                .arg(most, 0, 'f', 1)
                                .arg(interval);
    qInfo("%s", qPrintable(figures));
    return counted <= most ? QString() : figures;
}

bool FramePace::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::Paint)
        ++painted;
    return false;
}
