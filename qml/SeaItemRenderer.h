#ifndef SEAITEMRENDERER_H
#define SEAITEMRENDERER_H

#include "SceneRenderer.h"

#include <QQuickFramebufferObject>

#include <atomic>
#include <memory>

class QOpenGLContext;

// Draws the sea item's frames on the scene graph's thread, into the item's framebuffer
// object, in the scene graph's own context: whatever state it changes there, it puts back.
class SeaItemRenderer : public QQuickFramebufferObject::Renderer
{
public:
    // Counts each frame drawn into `painted`, which the item reads. The caller seeds the
    // generator first (SceneRenderer::seedWaves()), as the sea's waves come from it.
    explicit SeaItemRenderer(std::shared_ptr<std::atomic<qint64>> painted);
    ~SeaItemRenderer() override;

    QOpenGLFramebufferObject *createFramebufferObject(const QSize &size) override;
    void render() override;

private:
    SceneRenderer scene;
    std::shared_ptr<std::atomic<qint64>> painted;
    // The context that holds the scene's textures.
    QOpenGLContext *texturesIn = nullptr;
};

#endif // SEAITEMRENDERER_H
