#include "SceneRenderer.h"

#include "CSea.h"
#include "SceneCamera.h"

#include <QImage>
#include <QOpenGLContext>
#include <QTime>
#include <qopengl.h>

#include <cmath>
#include <cstdlib>

SceneRenderer::SceneRenderer(QObject *owner)
    : animation(std::make_shared<SceneAnimation>(owner))
{
}

SceneRenderer::SceneRenderer(std::shared_ptr<SceneAnimation> animation)
    : animation(std::move(animation))
{
}

SceneRenderer::~SceneRenderer()
{
    // The sea first: its grid is what a frame in flight would read.
    animation.reset();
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

    glFogfv(GL_FOG_COLOR, SceneCamera::fogColour);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, 0.0f);
    glFogf(GL_FOG_END, GLfloat(SceneCamera::fogEnd));
}

void SceneRenderer::initialize()
{
    applyState();
    backTexture.reset(new QOpenGLTexture(QImage(QStringLiteral(":/VantrelBack.png")),
                                         QOpenGLTexture::GenerateMipMaps));
    seaTexture.reset(
        new QOpenGLTexture(QImage(QStringLiteral(":/Vantrel.png")), QOpenGLTexture::GenerateMipMaps));
    drewInContext = false;
    texturesIn = QOpenGLContext::currentContext();
}

void SceneRenderer::releaseTextures()
{
    if (texturesIn && QOpenGLContext::currentContext() == texturesIn) {
        seaTexture.reset();
        backTexture.reset();
    } else {
        // Deliberately not deleted: their destructors would reach for the context.
        (void)seaTexture.release();
        (void)backTexture.release();
    }
    texturesIn = nullptr;
    drewInContext = false;
}

void SceneRenderer::setAnimation(double rotation, double skyOffset)
{
    animation->setAnimation(rotation, skyOffset);
}

void SceneRenderer::resize(int w, int h, double aspect)
{
    resize(QRect(0, 0, w, h), aspect, false);
}

void SceneRenderer::resize(const QRect &pixels, double aspect, bool upsideDown)
{
    glViewport(pixels.x(), pixels.y(), pixels.width(), pixels.height());
    setupProjection(aspect, upsideDown);
    setupCamera();
}

void SceneRenderer::setupProjection(double aspect, bool upsideDown)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (upsideDown)
        glScaled(1.0, -1.0, 1.0);
    // The vertical extent follows w/h, not h/w: wide views show a taller, squeezed slice.
    const double w = SceneCamera::nearHalfWidth;
    const double a = w * aspect;
    glFrustum(-w, w, -a, a, SceneCamera::nearPlane, SceneCamera::farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void SceneRenderer::setupCamera()
{
    // World (x, y, z) to eye (y, z, x): the eye looks along -x with z up.
    static const GLdouble axes[16] = {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    glMultMatrixd(axes);
    glTranslated(-SceneCamera::eyeDistance, 0.0, -SceneCamera::eyeHeight);
}

void SceneRenderer::paint()
{
    animation->step();
    drawShown();
}

void SceneRenderer::paintAgain()
{
    if (animation->frames() == 0)
        animation->step();
    drawShown();
}

void SceneRenderer::drawShown()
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
    const double skyS = std::fmod(animation->shownSkyOffset(), 1.0);
    glBegin(GL_QUADS);
    const double x = SceneCamera::skyX;
    const double half = SceneCamera::skyHalfWidth;
    glTexCoord2d(skyS, 1.0);
    glVertex3d(x, -half, SceneCamera::skyBottom);
    glTexCoord2d(skyS + 0.5, 1.0);
    glVertex3d(x, half, SceneCamera::skyBottom);
    glTexCoord2d(skyS + 0.5, 0.0);
    glVertex3d(x, half, SceneCamera::skyTop);
    glTexCoord2d(skyS, 0.0);
    glVertex3d(x, -half, SceneCamera::skyTop);
    glEnd();

    glEnable(GL_FOG);
    glPushMatrix();
    glRotated(std::fmod(animation->shownRotation(), 360.0), 0.0, 0.0, 1.0);
    seaTexture->bind();
    animation->surface()->draw();
    glPopMatrix();
    glFlush();
    drewInContext = true;
}
