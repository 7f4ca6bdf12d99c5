#include "QtVantrel.h"

#include "CSea.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QOpenGLContext>
#include <QSettings>
#include <QTime>
#include <QTimer>
#include <qopengl.h>

#include <cmath>
#include <cstdlib>

namespace {

QString settingsPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Vantrel.ini");
}

} // namespace

QtVantrel::QtVantrel(QWidget *parent)
    : QOpenGLWidget(parent)
    , frameTimer(new QTimer(this))
    , angle(0.0)
    , texOffset(0.0)
{
    // Every view reseeds, so its waves come from the time it was built.
    const QTime now = QTime::currentTime();
    std::srand(now.isValid() ? unsigned(now.msecsSinceStartOfDay()) : 0u);
    loadSettings();
    sea.reset(new CSea(this));

    connect(frameTimer, SIGNAL(timeout()), this, SLOT(update()));
    frameTimer->start(25);
}

void QtVantrel::setFrameInterval(int milliseconds)
{
    frameTimer->setInterval(milliseconds);
}

QtVantrel::~QtVantrel()
{
    saveSettings();
    sea.reset();
    cleanup();
}

void QtVantrel::cleanup()
{
    // A view that was never drawn has no textures, and one whose context went has none left.
    if (!seaTexture && !backTexture)
        return;
    // The textures belong to our context: it must be current when they go.
    makeCurrent();
    seaTexture.reset();
    backTexture.reset();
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
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_POLYGON_SMOOTH);
    glEnable(GL_TEXTURE_2D);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);

    const GLfloat fogColor[4] = {1.0f, 0.6f, 0.0f, 0.5f};
    glFogfv(GL_FOG_COLOR, fogColor);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, 0.0f);
    glFogf(GL_FOG_END, 125.0f);

    // Textures belong to this context: when it goes (re-parenting makes a new one), they are
    // deleted with it current; deleting them later would reach into a context that no longer exists.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &QtVantrel::cleanup);

    backTexture.reset(new QOpenGLTexture(QImage(QStringLiteral(":/VantrelBack.png")),
                                         QOpenGLTexture::GenerateMipMaps));
    seaTexture.reset(
        new QOpenGLTexture(QImage(QStringLiteral(":/Vantrel.png")), QOpenGLTexture::GenerateMipMaps));
}

void QtVantrel::resizeGL(int w, int h)
{
    glViewport(0, 0, w, h);
    setupProjection();
    setupCamera();
}

void QtVantrel::setupProjection()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The vertical extent follows w/h, not h/w: wide views show a taller, squeezed slice.
    const double a = 0.2 * width() / height();
    glFrustum(-0.2, 0.2, -a, a, 0.4, 1000000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void QtVantrel::setupCamera()
{
    // World (x, y, z) to eye (y, z, x): the eye looks along -x with z up.
    static const GLdouble axes[16] = {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    glMultMatrixd(axes);
    glTranslatef(-60.0f, 0.0f, -12.0f);
}

void QtVantrel::paintGL()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_FOG);
    // These act on the texture still bound from the last frame (the water), not on the sky.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    backTexture->bind();

    // GL keeps texture coordinates and angles as floats: after days of running the raw
    // values would have lost the precision of one frame's step, and the sky and the sea
    // would move in jerks. One period less is the same picture (the sky repeats in s).
    const double skyS = std::fmod(texOffset, 1.0);
    glBegin(GL_QUADS);
    glTexCoord2d(skyS, 1.0);
    glVertex3d(-45.0, -60.0, -20.0);
    glTexCoord2d(skyS + 0.5, 1.0);
    glVertex3d(-45.0, 60.0, -20.0);
    glTexCoord2d(skyS + 0.5, 0.0);
    glVertex3d(-45.0, 60.0, 100.0);
    glTexCoord2d(skyS, 0.0);
    glVertex3d(-45.0, -60.0, 100.0);
    glEnd();
    texOffset -= 0.00025;

    glEnable(GL_FOG);
    glPushMatrix();
    glRotated(std::fmod(angle, 360.0), 0.0, 0.0, 1.0);
    seaTexture->bind();
    sea->render();
    angle += 0.03;
    glPopMatrix();
    glFlush();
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
