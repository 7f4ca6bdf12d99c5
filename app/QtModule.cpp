#include "QtModule.h"

#include "EmbeddedView.h"
#include "FrameRateReadout.h"

#include <QCoreApplication>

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
        this->hostWindow, this, [this](const QSize &size) { EmbeddedView::fit(this, size); },
        [] { QMetaObject::invokeMethod(QCoreApplication::instance(), "quit", Qt::QueuedConnection); });
    // A host that cannot take the view in (an InputOnly window) counts as none: the view
    // would land on the desktop instead.
    hostFound = EmbeddedView::embed(this, this->hostWindow);
}

QtModule::~QtModule() = default;

bool QtModule::hasHost() const
{
    return hostFound;
}

void QtModule::paintGL()
{
    if (readout)
        readout->frameStarted();
    QtVantrel::paintGL();
    if (readout)
        readout->frameDrawn();
}
