#include "QtVantrel.h"

#include "FrameClock.h"
#include "SceneRenderer.h"

#include <QCoreApplication>
#include <QFile>
#include <QOpenGLContext>
#include <QSettings>

namespace {

QString settingsPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Vantrel.ini");
}

} // namespace

QtVantrel::QtVantrel(QWidget *parent)
    : QOpenGLWidget(parent)
    , frameTimer(new FrameClock(this))
{
    // Every view reseeds, so its waves come from the time it was built.
    SceneRenderer::seedWaves();
    loadSettings();
    scene.reset(new SceneRenderer(this));

    connect(frameTimer, &FrameClock::frameDue, this, QOverload<>::of(&QtVantrel::update));
    frameTimer->start();
}

void QtVantrel::setFrameInterval(int milliseconds)
{
    frameTimer->setInterval(milliseconds);
}

QtVantrel::~QtVantrel()
{
    saveSettings();
    cleanup();
    scene.reset();
}

void QtVantrel::cleanup()
{
    // A view that was never drawn has no textures, and one whose context went has none left.
    if (!scene || !scene->hasTextures())
        return;
    // The textures belong to our context: it must be current when they go.
    makeCurrent();
    scene->releaseTextures();
    doneCurrent();
    disconnect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &QtVantrel::cleanup);
}

QSize QtVantrel::minimumSizeHint() const
{
    return QSize(logicalDpiX() * 15 / 10, logicalDpiY());
}

QSize QtVantrel::sizeHint() const
{
    return minimumSizeHint() * 2.0;
}

void QtVantrel::initializeGL()
{
    // Textures belong to this context: when it goes (re-parenting makes a new one), they are
    // deleted with it current; deleting them later would reach into a context that no longer exists.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &QtVantrel::cleanup);
    scene->initialize();
}

void QtVantrel::resizeGL(int w, int h)
{
    scene->resize(w, h, double(width()) / height());
}

void QtVantrel::paintGL()
{
    scene->paint();
}

void QtVantrel::loadSettings()
{
    // Opened only if present, so that running never creates the file.
    if (QFile::exists(settingsPath()))
        QSettings settings(settingsPath(), QSettings::IniFormat);
}

void QtVantrel::saveSettings()
{
    // No keys are written, so the file is neither created nor changed.
    QSettings settings(settingsPath(), QSettings::IniFormat);
}
