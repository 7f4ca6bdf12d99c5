#include "Qt2.h"

#include "DevicePixels.h"

#include <QLoggingCategory>
#include <QRect>
#include <QTimer>

namespace {
// Every look at the host, shown with QT_LOGGING_RULES="vantrel.preview.debug=true".
Q_LOGGING_CATEGORY(lcPreview, "vantrel.preview", QtInfoMsg)
} // namespace

Qt2::Qt2(const HWND &hostWindow, QWidget *parent)
    : QtVantrel(parent)
{
    setWindowFlags(Qt::FramelessWindowHint);
    this->hostWindow = hostWindow;
    // winId() creates the native window now, so it can live inside the host before it is
    // ever shown. Qt is not told: for Qt the preview stays a top-level window.
    // A host that cannot take the preview in (one that names no window, or an InputOnly
    // window) must not leave it on the desktop instead: it stays off screen, and the first
    // tick ends it.
    inHost = Platform::setParent(winId(), this->hostWindow);
    // A destroyed host takes our window with it, and no frame may go to it after that (Mesa's
    // software GL can crash swapping to a window that is gone): that end is not left to the tick.
    if (!inHost)
        setAttribute(Qt::WA_DontShowOnScreen);
    else
        Platform::watchWindow(this->hostWindow, this, [](const QSize &) {}, [this] { close(); });

    // The host's size is taken once; the host program keeps its preview area fixed.
    // A handle that names no window has no size to give, and the first tick closes the
    // preview anyway: until then it has the size the view would choose itself.
    // The host measures in device pixels, the view in logical ones.
    QRect rect;
    const bool hostHasSize = Platform::clientRect(this->hostWindow, &rect);
    move(0, 0);
    resize(hostHasSize ? DevicePixels::toLogical(rect.size(), devicePixelRatioF()) : sizeHint());

    QTimer *timer = new QTimer(this);
    connect(timer, SIGNAL(timeout()), this, SLOT(slotTimer()));
    timer->start(1000);
}

void Qt2::slotTimer()
{
    // The host program hides its preview area (or goes away) when it no longer wants us.
    const bool hostVisible = inHost && Platform::isWindowVisible(hostWindow);
    qCDebug(lcPreview, "host %s", hostVisible ? "visible" : "gone");
    if (!hostVisible)
        close();
}
