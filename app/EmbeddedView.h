#ifndef EMBEDDEDVIEW_H
#define EMBEDDEDVIEW_H

#include "Platform.h"

#include <QSize>

class QWidget;
class QWindow;

// A view drawn inside a native window of another program. The host measures in device
// pixels, Qt's widgets and windows in logical pixels.
class EmbeddedView
{
public:
    // Makes `host` the parent of `view`'s native window, which is created now so that it
    // lives inside the host before it is ever shown, and gives the view the host's client
    // area. Qt is not told: for Qt the view stays a top-level window. False, with the view
    // left where and as large as it was, when the handle names no window or one that
    // cannot take the view in (an InputOnly window).
    static bool embed(QWidget *view, HWND host);
    static bool embed(QWindow *view, HWND host);

    // Puts `view` at its host's top-left corner, covering a client area of `devicePixels`.
    static void fit(QWidget *view, const QSize &devicePixels);
    static void fit(QWindow *view, const QSize &devicePixels);
};

#endif // EMBEDDEDVIEW_H
