#ifndef QTVANTREL_H
#define QTVANTREL_H

#include "FrameClock.h"

#include <QOpenGLWidget>
#include <QScopedPointer>

class SceneRenderer;

// The scene view: a drifting sunset sky behind a fogged, slowly turning sea. Every instance
// owns its scene (the sea, its textures), its GL context and its 25 ms frame timer.
class QtVantrel : public QOpenGLWidget
{
    Q_OBJECT

public:
    explicit QtVantrel(QWidget *parent = nullptr);
    ~QtVantrel() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // The time between frames, 25 ms unless a subclass asks for another.
    void setFrameInterval(int milliseconds);

    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    // Releases the textures with their context current: when the context ends and when the view goes.
    void cleanup();
    void loadSettings();
    void saveSettings();

    FrameClock *frameTimer;
    QScopedPointer<SceneRenderer> scene;

    friend class tst_QtVantrel;
    friend class tst_ModuleWindow;
};

#endif // QTVANTREL_H
