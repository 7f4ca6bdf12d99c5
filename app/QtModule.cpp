#include "QtModule.h"

#include "EmbeddedView.h"

#include <QCoreApplication>

QtModule::QtModule(const HWND &hostWindow, const SaverMode::ModuleOptions &options)
    : SceneWindow(options)
    , hostWindow(hostWindow)
    , hostFound(false)
{
    // Over the root window no window manager may frame or move the view.
    setFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);

    // Watched before its size is read, so that no change in between goes unseen. The quit is
    // queued: the host may go before the event loop runs, and a quit then would be lost.
    Platform::watchWindow(
        this->hostWindow, this, [this](const QSize &size) { EmbeddedView::fit(this, size); },
        [] { QMetaObject::invokeMethod(QCoreApplication::instance(), "quit", Qt::QueuedConnection); });
    // A host that cannot take the view in (an InputOnly window) counts as none: the view
    // would land on the desktop instead.
    hostFound = EmbeddedView::embed(this, this->hostWindow);
}

bool QtModule::hasHost() const
{
    return hostFound;
}
