#ifndef QTMODULE_H
#define QTMODULE_H

#include "Platform.h"
#include "QtVantrel.h"

// The window of module mode: drawn inside a window that a screen-saver daemon (or its
// settings program) made for it, covering that window at every size it takes. Input changes
// nothing; the program ends when the host window is destroyed or the daemon says so.
class QtModule : public QtVantrel
{
    Q_OBJECT

public:
    explicit QtModule(const HWND &hostWindow, QWidget *parent = nullptr);

    // False when the handle names no window, or one that takes no drawing: there is nothing
    // to draw in, and the view must not be shown.
    bool hasHost() const;

private:
    void followHost(const QSize &devicePixels);

    HWND hostWindow;
    bool hostFound;
};

#endif // QTMODULE_H
