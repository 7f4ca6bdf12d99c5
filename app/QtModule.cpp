#include "QtModule.h"

#include "EmbeddedView.h"
#include "FrameRateReadout.h"
#include "SceneRenderer.h"

#include <QCoreApplication>
#include <QSurfaceFormat>
#include <QTimer>

QtModule::QtModule(const HWND &hostWindow, const SaverMode::ModuleOptions &options)
    : hostWindow(hostWindow)
    , hostFound(false)
    , frameTimer(new QTimer(this))
    , readout(options.fps ? new FrameRateReadout : nullptr)
{
    // Waves of its own, from the time it was built.
    SceneRenderer::seedWaves();
    scene.reset(new SceneRenderer(this));
    // Microseconds to the timer's milliseconds, rounded. A tick asks for a frame; asks that
    // come before it is drawn are one frame.
    frameTimer->setInterval(int((qint64(options.delay) + 500) / 1000));
    connect(frameTimer, &QTimer::timeout, this, [this] { update(); });
    frameTimer->start();
    // The depth buffer a widget's framebuffer has: the sea hides its own far slopes by depth.
    QSurfaceFormat surface = format();
    surface.setDepthBufferSize(24);
    surface.setStencilBufferSize(8);
    setFormat(surface);
    // Over the root window no window manager may frame or move the view.
    setFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);

    // Watched before its size is read, so that no change in between goes unseen. The quit is
    // queued: the host may go before the event loop runs, and a quit then would be lost.
    Platform::watchWindow(
        this->hostWindow, this, [this](const QSize &size) { EmbeddedView::fit(this, size); },
        [] { QMetaObject::invokeMethod(QCoreApplication::instance(), "quit", Qt::QueuedConnection); });
    // A host that cannot take the view in (an InputOnly window) counts as none: the view
    // would land on the desktop instead.
    hostFound = EmbeddedView::embed(this, this->hostWindow);
}

QtModule::~QtModule()
{
    // The textures belong to the window's context, which is still there.
    if (scene->hasTextures()) {
        makeCurrent();
        scene->release();
        doneCurrent();
    }
}

bool QtModule::hasHost() const
{
    return hostFound;
}

void QtModule::initializeGL()
{
    scene->initialize();
}

void QtModule::resizeGL(int w, int h)
{
    // The window measures in logical pixels, GL in the device's.
    const qreal ratio = devicePixelRatio();
    scene->resize(qRound(w * ratio), qRound(h * ratio), double(w) / h);
}

void QtModule::paintGL()
{
    if (readout)
        readout->frameStarted();
    scene->paint();
    if (readout)
        readout->frameDrawn();
}
