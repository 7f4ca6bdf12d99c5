#include "SceneRenderer.h"

#include "CSea.h"

#include <QImage>
#include <QTime>
#include <qopengl.h>

#include <cmath>
#include <cstdlib>

SceneRenderer::SceneRenderer(QObject *owner)
    : sea(new CSea(owner))
{
}

SceneRenderer::~SceneRenderer()
{
    // The sea first: its grid is what a frame in flight would read.
    sea.reset();
}

void SceneRenderer::seedWaves()
{
    const QTime now = QTime::currentTime();
    std::srand(now.isValid() ? unsigned(now.msecsSinceStartOfDay()) : 0u);
}

void SceneRenderer::applyState()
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
}

void SceneRenderer::initialize()
{
    applyState();
    backTexture.reset(new QOpenGLTexture(QImage(QStringLiteral(":/VantrelBack.png")),
                                         QOpenGLTexture::GenerateMipMaps));
    seaTexture.reset(
        new QOpenGLTexture(QImage(QStringLiteral(":/Vantrel.png")), QOpenGLTexture::GenerateMipMaps));
    drewInContext = false;
}

void SceneRenderer::release()
{
    seaTexture.reset();
    backTexture.reset();
    drewInContext = false;
}

void SceneRenderer::setAnimation(double rotation, double skyOffset)
{
    angle = rotation;
    texOffset = skyOffset;
}

void SceneRenderer::resize(int w, int h, double aspect)
{
    glViewport(0, 0, w, h);
    setupProjection(aspect);
    setupCamera();
}

void SceneRenderer::setupProjection(double aspect)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The vertical extent follows w/h, not h/w: wide views show a taller, squeezed slice.
    const double a = 0.2 * aspect;
    glFrustum(-0.2, 0.2, -a, a, 0.4, 1000000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void SceneRenderer::setupCamera()
{
    // World (x, y, z) to eye (y, z, x): the eye looks along -x with z up.
    static const GLdouble axes[16] = {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    glMultMatrixd(axes);
    glTranslatef(-60.0f, 0.0f, -12.0f);
}

void SceneRenderer::paint()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_FOG);
    // The filters go to the water texture that the last frame left bound, never to the sky,
    // which keeps its mipmaps. A host may have bound its own texture since: ours is bound
    // again, and before the first frame there is nothing of ours to change.
    if (drewInContext) {
        seaTexture->bind();
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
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
    drewInContext = true;
}
