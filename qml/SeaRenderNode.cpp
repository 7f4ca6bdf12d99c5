#include "SeaRenderNode.h"

#include "GlStateGuard.h"
#include "SceneAnimation.h"

#include <QMatrix4x4>
#include <QOpenGLContext>
#include <qopengl.h>

#include <algorithm>
#include <cmath>

SeaRenderNode::SeaRenderNode(std::shared_ptr<SceneAnimation> animation)
    : animation(animation)
    , scene(std::move(animation))
{
}

SeaRenderNode::~SeaRenderNode()
{
    // The scene graph deletes its nodes with its context current. Should it ever not be, no
    // GL call reaches into a context that is not the textures' own: they go with it.
    releaseTextures();
    if (scene.hasTextures())
        scene.abandonTextures();
}

void SeaRenderNode::setSize(const QSizeF &itemSize, const QRect &pixels)
{
    size = itemSize;
    target = pixels;
}

QSGRenderNode::StateFlags SeaRenderNode::changedStates() const
{
    // All of it is put back; named all the same, so that the scene graph never trusts a
    // cached value of what was touched.
    return DepthState | StencilState | ScissorState | ColorState | BlendState | CullState
           | ViewportState;
}

QSGRenderNode::RenderingFlags SeaRenderNode::flags() const
{
    return BoundedRectRendering;
}

QRectF SeaRenderNode::rect() const
{
    return QRectF(QPointF(0.0, 0.0), size);
}

void SeaRenderNode::releaseResources()
{
    releaseTextures();
}

void SeaRenderNode::releaseTextures()
{
    if (texturesIn && QOpenGLContext::currentContext() == texturesIn && scene.hasTextures())
        scene.release();
    texturesIn = nullptr;
}

void SeaRenderNode::render(const RenderState *state)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context || size.isEmpty())
        return;

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Qt 6 sets its viewport lazily, in its own commands, and hands render nodes matrices
    // whose meaning changed between its versions: where the item lies in the window, as the
    // item measured it, is the target.
    const QRect pixels = target;
    const bool upsideDown = false;
#else
    // Where the item lies in the framebuffer: its corners through the scene graph's matrices
    // to normalised device coordinates, and through the viewport to pixels.
    GLint box[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, box);
    const QRect viewport(box[0], box[1], box[2], box[3]);
    const QMatrix4x4 toDevice = *state->projectionMatrix() * *matrix();
    const QPointF topLeft = toDevice.map(QPointF(0.0, 0.0));
    const QPointF bottomRight = toDevice.map(QPointF(size.width(), size.height()));
    const auto column = [&](double ndc) { return viewport.x() + (ndc + 1.0) * 0.5 * viewport.width(); };
    const auto row = [&](double ndc) { return viewport.y() + (ndc + 1.0) * 0.5 * viewport.height(); };
    const int left = int(std::lround(std::min(column(topLeft.x()), column(bottomRight.x()))));
    const int right = int(std::lround(std::max(column(topLeft.x()), column(bottomRight.x()))));
    const int bottom = int(std::lround(std::min(row(topLeft.y()), row(bottomRight.y()))));
    const int top = int(std::lround(std::max(row(topLeft.y()), row(bottomRight.y()))));
    const QRect pixels(left, bottom, right - left, top - bottom);
    // GL counts rows from the bottom: an item whose top lands below its bottom is drawn into
    // a framebuffer read top row first.
    const bool upsideDown = row(topLeft.y()) < row(bottomRight.y());
#endif
    if (pixels.isEmpty())
        return;

    GlStateGuard guard(context);
    // Nothing outside the item, and nothing its clip hides: the clears too.
    const QRect scissor = state->scissorEnabled() ? pixels & state->scissorRect() : pixels;
    if (scissor.isEmpty())
        return;
    glEnable(GL_SCISSOR_TEST);
    glScissor(scissor.x(), scissor.y(), scissor.width(), scissor.height());
    if (state->stencilEnabled()) {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_EQUAL, state->stencilValue(), 0xff);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    }

    if (texturesIn != context) {
        // A node lives in one scene graph, whose context does not change under it; the
        // textures of any other are beyond reach here.
        if (scene.hasTextures())
            scene.abandonTextures();
        scene.initialize();
        texturesIn = context;
    } else {
        scene.applyState();
    }
    scene.resize(pixels, size.width() / size.height(), upsideDown);
    {
        std::lock_guard<std::mutex> drawing(animation->drawing());
        if (stepWanted)
            scene.paint();
        else
            scene.paintAgain();
    }
    stepWanted = false;

    // Opaque, whatever the smoothed edges and the clear colour left in alpha: a host with an
    // alpha channel shows what lies beneath wherever alpha is below one.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}
