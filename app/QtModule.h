#ifndef QTMODULE_H
#define QTMODULE_H

#include "Platform.h"
#include "SaverMode.h"

#include <QOpenGLWindow>
#include <QScopedPointer>

class FrameRateReadout;
class QTimer;
class SceneRenderer;

// The window of module mode: drawn inside a window that a screen-saver daemon (or its
// settings program) made for it, covering that window at every size it takes. Input changes
// nothing; the program ends when the host window is destroyed or the daemon says so. The
// daemon's options set the time between frames and switch the frame-rate readout on.
// A GL window, not a widget: the scene goes straight into the window's own buffers, with no
// framebuffer object to copy into the window every frame.
class QtModule : public QOpenGLWindow
{
    Q_OBJECT

public:
    explicit QtModule(const HWND &hostWindow,
                      const SaverMode::ModuleOptions &options = SaverMode::ModuleOptions());
    ~QtModule() override;

    // False when the handle names no window, or one that takes no drawing: there is nothing
    // to draw in, and the view must not be shown.
    bool hasHost() const;

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    HWND hostWindow;
    bool hostFound;
    QTimer *frameTimer;
    QScopedPointer<SceneRenderer> scene;
    // Null unless the readout was asked for.
    QScopedPointer<FrameRateReadout> readout;

    friend class tst_ModuleWindow;
};

#endif // QTMODULE_H
