#include "SceneWindow.h"

#include "FrameClock.h"
#include "FrameRateReadout.h"
#include "SceneRenderer.h"

#include <QSurfaceFormat>

SceneWindow::SceneWindow(const SaverMode::ModuleOptions &options)
    : frameTimer(new FrameClock(this))
    , readout(options.fps ? new FrameRateReadout : nullptr)
{
    // Waves of its own, from the time it was built.
    SceneRenderer::seedWaves();
    scene.reset(new SceneRenderer(this));
    frameTimer->setIntervalMicroseconds(options.delay);
    connect(frameTimer, &FrameClock::frameDue, this, [this] { update(); });
    frameTimer->start();
    // The depth buffer a widget's framebuffer has: the sea hides its own far slopes by depth.
    QSurfaceFormat surface = format();
    surface.setDepthBufferSize(24);
    surface.setStencilBufferSize(8);
    setFormat(surface);
}

SceneWindow::~SceneWindow()
{
    // The textures belong to the window's context, which is still there.
    if (scene->hasTextures()) {
        makeCurrent();
        scene->releaseTextures();
        doneCurrent();
    }
}

void SceneWindow::initializeGL()
{
    scene->initialize();
}

void SceneWindow::followSize()
{
    // The window measures in logical pixels, GL in the device's. An output turned or
    // resized while the program runs changes both; an empty window has no proportions.
    const QSize logical = size();
    const qreal ratio = devicePixelRatio();
    if (logical.isEmpty() || (logical == sceneSize && qFuzzyCompare(ratio, sceneRatio)))
        return;
    scene->resize(qRound(logical.width() * ratio), qRound(logical.height() * ratio),
                  double(logical.width()) / logical.height());
    sceneSize = logical;
    sceneRatio = ratio;
}

void SceneWindow::paintGL()
{
    followSize();
    if (readout)
        readout->frameStarted();
    scene->paint();
    if (readout)
        readout->frameDrawn();
}
