#include "EmbeddedView.h"

#include "DevicePixels.h"

#include <QRect>
#include <QWidget>

bool EmbeddedView::embed(QWidget *view, HWND host)
{
    QRect rect;
    if (!Platform::clientRect(host, &rect) || !Platform::setParent(view->winId(), host))
        return false;
    fit(view, rect.size());
    return true;
}

void EmbeddedView::fit(QWidget *view, const QSize &devicePixels)
{
    // Qt places what it takes for a top-level window by the root's coordinates, where the
    // host may lie anywhere; the view belongs at the host's top-left corner.
    view->setGeometry(
        QRect(QPoint(0, 0), DevicePixels::toLogical(devicePixels, view->devicePixelRatioF())));
}
