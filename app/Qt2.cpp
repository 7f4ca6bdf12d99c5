#include "Qt2.h"

#include "EmbeddedView.h"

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
    // The host's size is taken once; the host program keeps its preview area fixed.
    // A host that cannot take the preview in (one that names no window, or an InputOnly
    // window) must not leave it on the desktop instead: it stays off screen with the size the
    // view would choose itself, and the first tick ends it.
    inHost = EmbeddedView::embed(this, this->hostWindow);
    if (!inHost) {
        setAttribute(Qt::WA_DontShowOnScreen);
        setGeometry(QRect(QPoint(0, 0), sizeHint()));
    } else {
        // A destroyed host takes our window with it, and no frame may go to it after that (Mesa's
        // software GL can crash swapping to a window that is gone): that end is not left to the tick.
        Platform::watchWindow(
            this->hostWindow, this, [](const QSize &) {}, [this] { close(); });
    }

    QTimer *timer = new QTimer(this);
    connect(timer, SIGNAL(timeout()), this, SLOT(slotTimer()));
    timer->start(hostCheckInterval);
}

void Qt2::slotTimer()
{
    // The host program hides its preview area (or goes away) when it no longer wants us.
    const bool hostVisible = inHost && Platform::isWindowVisible(hostWindow);
    qCDebug(lcPreview, "host %s", hostVisible ? "visible" : "gone");
    if (!hostVisible)
        close();
}
