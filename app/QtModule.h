#ifndef QTMODULE_H
#define QTMODULE_H

#include "Platform.h"
#include "SceneWindow.h"

// The window of module mode: drawn inside a window that a screen-saver daemon (or its
// settings program) made for it, covering that window at every size it takes. Input changes
// nothing; the program ends when the host window is destroyed or the daemon says so.
class QtModule : public SceneWindow
{
    Q_OBJECT

public:
    explicit QtModule(const HWND &hostWindow,
                      const SaverMode::ModuleOptions &options = SaverMode::ModuleOptions());

    // False when the handle names no window, or one that takes no drawing: there is nothing
    // to draw in, and the view must not be shown.
    bool hasHost() const;

private:
    HWND hostWindow;
    bool hostFound;

    friend class tst_ModuleWindow;
};

#endif // QTMODULE_H
