#include "QtModule.h"

#include "DevicePixels.h"
#include "FrameRateReadout.h"

#include <QCoreApplication>
#include <QRect>

QtModule::QtModule(const HWND &hostWindow, const SaverMode::ModuleOptions &options, QWidget *parent)
    : QtVantrel(parent)
    , hostWindow(hostWindow)
    , hostFound(false)
    , readout(options.fps ? new FrameRateReadout : nullptr)
{
    // Microseconds to the timer's milliseconds, rounded.
    setFrameInterval(int((qint64(options.delay) + 500) / 1000));
    // Over the root window no window manager may frame or move the view.
    setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);

    // Watched before its size is read, so that no change in between goes unseen. The quit is
    // queued: the host may go before the event loop runs, and a quit then would be lost.
    Platform::watchWindow(
        this->hostWindow, this, [this](const QSize &size) { followHost(size); },
        [] {
            QMetaObject::invokeMethod(QCoreApplication::instance(), "quit", Qt::QueuedConnection);
        });
    // A host that cannot take the view in (an InputOnly window) counts as none: the view
    // would land on the desktop instead.
    QRect rect;
    hostFound = Platform::clientRect(this->hostWindow, &rect)
                && Platform::setParent(winId(), this->hostWindow);
    if (!hostFound)
        return;
    followHost(rect.size());
}

QtModule::~QtModule() = default;

bool QtModule::hasHost() const
{
    return hostFound;
}

void QtModule::followHost(const QSize &devicePixels)
{
    // Qt places what it takes for a top-level window by the root's coordinates, where the
    // host may lie anywhere; the view belongs at the host's top-left corner.
    setGeometry(QRect(QPoint(0, 0), DevicePixels::toLogical(devicePixels, devicePixelRatioF())));
}

void QtModule::paintGL()
{
    if (readout)
        readout->frameStarted();
    QtVantrel::paintGL();
    if (readout)
        readout->frameDrawn();
}
