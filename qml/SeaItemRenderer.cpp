#include "SeaItemRenderer.h"

#include "GlStateGuard.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFramebufferObjectFormat>
#include <qopengl.h>

SeaItemRenderer::SeaItemRenderer(std::shared_ptr<std::atomic<qint64>> painted)
    // The sea's worker pool lives with each frame; on this thread it needs no parent.
    : scene(nullptr)
    , painted(std::move(painted))
{
}

SeaItemRenderer::~SeaItemRenderer()
{
    // The scene graph deletes us with its context current; if it ever is not, the textures
    // are left to the context's own end rather than deleted in a stranger's.
    if (texturesIn && QOpenGLContext::currentContext() == texturesIn)
        scene.release();
}

QOpenGLFramebufferObject *SeaItemRenderer::createFramebufferObject(const QSize &size)
{
    // The sea needs its own depth buffer: the sky hides the water behind it by depth.
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    return new QOpenGLFramebufferObject(size, format);
}

void SeaItemRenderer::render()
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    QOpenGLFramebufferObject *target = framebufferObject();
    if (!context || !target || target->size().isEmpty())
        return;
    const QSize size = target->size();

    GlStateGuard guard(context);
    if (GlStateGuard::fixedFunction(context)) {
        if (texturesIn != context) {
            scene.initialize();
            texturesIn = context;
        } else {
            scene.applyState();
        }
        scene.resize(size.width(), size.height(), double(size.width()) / size.height());
        scene.paint();
        painted->fetch_add(1);
    }
    // Opaque, whatever the smoothed edges and the clear colour left in alpha: the host
    // blends the item over what lies below it.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}
