#ifndef SEARENDERNODE_H
#define SEARENDERNODE_H

#include "SceneRenderer.h"

#include <QSGRenderNode>
#include <QSizeF>

#include <memory>

class QOpenGLContext;
class SceneAnimation;

// The sea item's node: draws the scene straight into what the scene graph renders to, on its
// thread, in its own fixed-function OpenGL context, within the item's rectangle and its clip.
// Whatever GL state it changes there, it puts back. A frame steps the animation only when the
// item asked for one; other frames of the window draw the same picture again.
class SeaRenderNode : public QSGRenderNode
{
public:
    explicit SeaRenderNode(std::shared_ptr<SceneAnimation> animation);
    ~SeaRenderNode() override;

    // The item's size, in its own coordinates, and where it lies in its window's framebuffer
    // (pixels, GL's window coordinates).
    void setSize(const QSizeF &size, const QRect &pixels);
    // The next frame rendered steps the animation.
    void wantStep() { stepWanted = true; }

    StateFlags changedStates() const override;
    RenderingFlags flags() const override;
    QRectF rect() const override;
    void render(const RenderState *state) override;
    void releaseResources() override;

private:
    // The textures go, if their context is the current one.
    void releaseTextures();

    std::shared_ptr<SceneAnimation> animation;
    SceneRenderer scene;
    QSizeF size;
    QRect target;
    bool stepWanted = false;
    // The context that holds the scene's textures.
    QOpenGLContext *texturesIn = nullptr;
};

#endif // SEARENDERNODE_H
