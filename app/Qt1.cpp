#include "Qt1.h"

#include "Platform.h"

#include <QCoreApplication>
#include <QCursor>

Qt1::Qt1(QWidget *parent)
    : QtVantrel(parent)
    , moveCount(0)
{
    setCursor(Platform::hiddenPointer());
    setMouseTracking(true);
    Platform::setScreenSaverRunning(true);
}

void Qt1::mousePressEvent(QMouseEvent *event)
{
    QtVantrel::mousePressEvent(event);
    close();
}

void Qt1::mouseMoveEvent(QMouseEvent *event)
{
    QtVantrel::mouseMoveEvent(event);
    // A few move events come from a nudged desk or the window appearing under the pointer.
    const int previous = moveCount++;
    if (previous > 10)
        close();
}

void Qt1::keyPressEvent(QKeyEvent *event)
{
    QtVantrel::keyPressEvent(event);
    close();
}

void Qt1::closeEvent(QCloseEvent *event)
{
    QtVantrel::closeEvent(event);
    Platform::setScreenSaverRunning(false);
    // exit(), not quit(): Qt 6's quit() would first close the other screens' windows, and
    // outside the application's own loop it does nothing.
    QCoreApplication::exit(0);
}
