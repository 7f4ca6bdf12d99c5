#include "EmbeddedView.h"

#include "DevicePixels.h"

#include <QRect>
#include <QWidget>
#include <QWindow>

namespace {

template<typename View>
bool embedIn(View *view, HWND host)
{
    QRect rect;
    if (!Platform::clientRect(host, &rect) || !Platform::setParent(view->winId(), host))
        return false;
    EmbeddedView::fit(view, rect.size());
    return true;
}

// Qt places what it takes for a top-level window by the root's coordinates, where the host
// may lie anywhere; the view belongs at the host's top-left corner.
template<typename View>
void fitIn(View *view, const QSize &devicePixels, qreal ratio)
{
    view->setGeometry(QRect(QPoint(0, 0), DevicePixels::toLogical(devicePixels, ratio)));
}

} // namespace

bool EmbeddedView::embed(QWidget *view, HWND host)
{
    return embedIn(view, host);
}

bool EmbeddedView::embed(QWindow *view, HWND host)
{
    return embedIn(view, host);
}

void EmbeddedView::fit(QWidget *view, const QSize &devicePixels)
{
    fitIn(view, devicePixels, view->devicePixelRatioF());
}

void EmbeddedView::fit(QWindow *view, const QSize &devicePixels)
{
    fitIn(view, devicePixels, view->devicePixelRatio());
}
