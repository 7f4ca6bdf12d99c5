#include "SeaRenderNode.h"

#include "GlStateGuard.h"
#include "SceneAnimation.h"

#include <QLoggingCategory>
#include <QMatrix4x4>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <qopengl.h>

#include <algorithm>
#include <cmath>

namespace {

// Each frame the sea steps to, apart from the frames its window draws for others (a clock, a
// fading prompt): QT_LOGGING_RULES="vantrel.sea.debug=true".
Q_LOGGING_CATEGORY(lcSea, "vantrel.sea", QtInfoMsg)

} // namespace

SeaRenderNode::SeaRenderNode(std::shared_ptr<SceneAnimation> animation)
    : animation(animation)
    , scene(std::move(animation))
{
}

SeaRenderNode::~SeaRenderNode()
{
    // The scene graph deletes its nodes with its context current. Should it ever not be, no
    // GL call reaches into a context that is not the textures' own: they go with it.
    scene.releaseTextures();
}

void SeaRenderNode::setSize(const QSizeF &itemSize, const QSize &windowPixels)
{
    size = itemSize;
    window = windowPixels;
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
    scene.releaseTextures();
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
void SeaRenderNode::prepare()
{
    // Qt 6.4 points matrix() at a value of its own preparation, gone by the time it renders.
    placed = *matrix();
}
#endif

QRect SeaRenderNode::targetViewport(QOpenGLContext *context) const
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Qt 6 sets its viewport lazily, with the first item it draws itself: before that, GL's
    // viewport is whatever an earlier pass, or an earlier frame, left. What it draws into is
    // bound, though, and its viewport is all of that.
    const QSize pixels = framebufferSize(context);
    if (!pixels.isEmpty())
        return QRect(QPoint(0, 0), pixels);
#else
    // Qt 5 sets the viewport before it draws any item.
    Q_UNUSED(context);
#endif
    GLint box[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, box);
    return QRect(box[0], box[1], box[2], box[3]);
}

QSize SeaRenderNode::framebufferSize(QOpenGLContext *context) const
{
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    if (GLuint(bound) == context->defaultFramebufferObject())
        return window;
    // A framebuffer object: the size of what it draws colour into, a texture (a layer) or a
    // renderbuffer (a layer with samples). Each binding looked at is put back.
    QOpenGLFunctions *f = context->functions();
    GLint type = GL_NONE;
    GLint name = 0;
    f->glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                             GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    f->glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                             GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    GLint width = 0;
    GLint height = 0;
    if (type == GL_RENDERBUFFER) {
        GLint was = 0;
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &was);
        f->glBindRenderbuffer(GL_RENDERBUFFER, GLuint(name));
        f->glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
        f->glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
        f->glBindRenderbuffer(GL_RENDERBUFFER, GLuint(was));
    } else if (type == GL_TEXTURE && f->glIsTexture(GLuint(name))) {
        GLint level = 0;
        f->glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                 GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL, &level);
        GLint was = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &was);
        glBindTexture(GL_TEXTURE_2D, GLuint(name));
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
        glBindTexture(GL_TEXTURE_2D, GLuint(was));
    }
    // A texture of another kind (a cube face, samples of its own) was not a 2D one to bind:
    // its error is this node's own, and goes; the viewport GL has must do.
    if (width <= 0 || height <= 0) {
        while (glGetError() != GL_NO_ERROR) {
        }
        return QSize();
    }
    return QSize(width, height);
}

void SeaRenderNode::render(const RenderState *state)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context || size.isEmpty())
        return;

    // Where the item lies in what is drawn into: its corners through the scene graph's
    // matrices to normalised device coordinates, and through the viewport to pixels. That
    // may be the window, or a texture (a layer, an effect's source) of a size of its own that
    // the scene graph draws with its rows the other way round.
    const QRect viewport = targetViewport(context);
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    const QMatrix4x4 toDevice = *state->projectionMatrix() * placed;
#else
    const QMatrix4x4 toDevice = *state->projectionMatrix() * *matrix();
#endif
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

    if (scene.texturesContext() != context) {
        // A node lives in one scene graph, whose context does not change under it; the
        // textures of any other are beyond reach here.
        scene.releaseTextures();
        scene.initialize();
    } else {
        scene.applyState();
    }
    scene.resize(pixels, size.width() / size.height(), upsideDown);
    {
        std::lock_guard<std::mutex> drawing(animation->drawing());
        if (stepWanted) {
            scene.paint();
            qCDebug(lcSea, "frame %lld", static_cast<long long>(animation->frames()));
        } else
            scene.paintAgain();
    }
    stepWanted = false;

    // Opaque, whatever the smoothed edges and the clear colour left in alpha: a host with an
    // alpha channel shows what lies beneath wherever alpha is below one.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}
