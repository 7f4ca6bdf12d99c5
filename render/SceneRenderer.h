#ifndef SCENERENDERER_H
#define SCENERENDERER_H

#include "SceneAnimation.h"

#include <QOpenGLTexture>
#include <QRect>

#include <memory>

class CSea;
class QOpenGLContext;
class QObject;

// The whole picture, for any OpenGL context that can draw fixed-function: the drifting sky
// behind the fogged, turning sea. It draws an animation (the sea and where it stands) that it
// holds alone or shares with a host that outlives it; its textures belong to the context that
// was current at initialize(), and go with release() in that context.
class SceneRenderer
{
public:
    // Builds the sea from rand(): the caller seeds the generator first (seedWaves()). The sea's
    // worker pool hangs off `owner`, which may be null.
    explicit SceneRenderer(QObject *owner);
    // Draws `animation`, which the caller keeps too.
    explicit SceneRenderer(std::shared_ptr<SceneAnimation> animation);
    // Makes no GL call: release() must have run in the textures' context.
    ~SceneRenderer();

    SceneRenderer(const SceneRenderer &) = delete;
    SceneRenderer &operator=(const SceneRenderer &) = delete;

    // Seeds rand() from the time of day, so that a new scene gets waves of its own.
    static void seedWaves();

    // The fixed-function state the scene draws with, and both textures, in the current context,
    // whose they are from then on.
    void initialize();
    // Only the state: for hosts whose context others share, before every frame.
    void applyState();
    // The viewport, projection and camera for a view of w x h pixels whose width over height
    // is `aspect`.
    void resize(int w, int h, double aspect);
    // The same for a view on `pixels` of the bound framebuffer (GL's window coordinates);
    // `upsideDown` for a framebuffer whose rows run the other way (a texture a host reads
    // top row first).
    void resize(const QRect &pixels, double aspect, bool upsideDown);
    // Advances the animation by one step and draws that frame into the bound framebuffer.
    void paint();
    // Draws the frame stepped last again (the first frame, stepped now, if there is none).
    void paintAgain();
    // The textures go: deleted when their own context is current, else forgotten without a
    // GL call (their names go with that context, and a call would reach into another).
    void releaseTextures();

    bool hasTextures() const { return backTexture || seaTexture; }
    // The context the textures belong to; null without textures.
    QOpenGLContext *texturesContext() const { return hasTextures() ? texturesIn : nullptr; }
    double rotation() const { return animation->rotation(); }
    double skyOffset() const { return animation->skyOffset(); }
    // Puts the animation where it would be after some frames.
    void setAnimation(double rotation, double skyOffset);
    QOpenGLTexture *skyTexture() const { return backTexture.get(); }
    QOpenGLTexture *waterTexture() const { return seaTexture.get(); }
    CSea *surface() const { return animation->surface(); }

private:
    void setupProjection(double aspect, bool upsideDown);
    void setupCamera();
    // Draws the frame that the animation stepped last.
    void drawShown();

    // Whether this context has drawn a frame, which left the water texture bound.
    bool drewInContext = false;
    QOpenGLContext *texturesIn = nullptr;
    std::unique_ptr<QOpenGLTexture> backTexture;
    std::unique_ptr<QOpenGLTexture> seaTexture;
    std::shared_ptr<SceneAnimation> animation;
};

#endif // SCENERENDERER_H
