#ifndef SCENEWINDOW_H
#define SCENEWINDOW_H

#include "FrameClock.h"
#include "SaverMode.h"

#include <QOpenGLWindow>
#include <QScopedPointer>
#include <QSize>

class FrameRateReadout;
class SceneRenderer;

// A GL window that draws the scene on a timer of its own, with the frame-rate readout when
// asked: the scene goes straight into the window's own buffers, with no framebuffer object
// to copy into the window every frame. The module options set the time between frames and
// switch the readout on.
class SceneWindow : public QOpenGLWindow
{
    Q_OBJECT

public:
    explicit SceneWindow(const SaverMode::ModuleOptions &options);
    ~SceneWindow() override;

protected:
    void initializeGL() override;
    void paintGL() override;

    FrameClock *frameTimer;
    QScopedPointer<SceneRenderer> scene;
    // Null unless the readout was asked for.
    QScopedPointer<FrameRateReadout> readout;

private:
    // The scene takes the window's size, if it changed, when a frame is drawn: only then is
    // the window's context current (a resize comes with another window's, or none).
    void followSize();
    QSize sceneSize;
    qreal sceneRatio = 0;
};

#endif // SCENEWINDOW_H
