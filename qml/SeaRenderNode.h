#ifndef SEARENDERNODE_H
#define SEARENDERNODE_H

#include "SceneRenderer.h"

#include <QMatrix4x4>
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

    // The item's size, in its own coordinates, and its window's size in pixels.
    void setSize(const QSizeF &size, const QSize &windowPixels);
    // The next frame rendered steps the animation.
    void wantStep() { stepWanted = true; }

    StateFlags changedStates() const override;
    RenderingFlags flags() const override;
    QRectF rect() const override;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    void prepare() override;
#endif
    void render(const RenderState *state) override;
    void releaseResources() override;

private:
    // The viewport of what the scene graph draws into now, in pixels.
    QRect targetViewport(QOpenGLContext *context) const;
    // The size of the framebuffer bound now; empty when it cannot be told.
    QSize framebufferSize(QOpenGLContext *context) const;

    std::shared_ptr<SceneAnimation> animation;
    SceneRenderer scene;
    QSizeF size;
    QSize window;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // The item's matrix to the scene graph's root, as taken when preparing the frame.
    QMatrix4x4 placed;
#endif
    bool stepWanted = false;
};

#endif // SEARENDERNODE_H
