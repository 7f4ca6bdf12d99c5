#ifndef SCENERENDERER_H
#define SCENERENDERER_H

#include <QOpenGLTexture>
#include <QScopedPointer>

class CSea;
class QObject;

// The whole picture, for any OpenGL context that can draw fixed-function: the drifting sky
// behind the fogged, turning sea. It holds the sea and the animation; its textures belong to
// the context that was current at initialize(), and go with release() in that context.
class SceneRenderer
{
public:
    // Builds the sea from rand(): the caller seeds the generator first (seedWaves()). The sea's
    // worker pool hangs off `owner`, which may be null.
    explicit SceneRenderer(QObject *owner);
    // Makes no GL call: release() must have run in the textures' context.
    ~SceneRenderer();

    SceneRenderer(const SceneRenderer &) = delete;
    SceneRenderer &operator=(const SceneRenderer &) = delete;

    // Seeds rand() from the time of day, so that a new scene gets waves of its own.
    static void seedWaves();

    // The fixed-function state the scene draws with, and both textures, in the current context.
    void initialize();
    // Only the state: for hosts whose context others share, before every frame.
    void applyState();
    // The viewport, projection and camera for a view of w x h pixels whose width over height
    // is `aspect`.
    void resize(int w, int h, double aspect);
    // Draws one frame into the bound framebuffer and advances the animation by one step.
    void paint();
    // Deletes the textures in the current context (their own).
    void release();

    bool hasTextures() const { return backTexture || seaTexture; }
    double rotation() const { return angle; }
    double skyOffset() const { return texOffset; }
    // Puts the animation where it would be after some frames.
    void setAnimation(double rotation, double skyOffset);
    QOpenGLTexture *skyTexture() const { return backTexture.data(); }
    QOpenGLTexture *waterTexture() const { return seaTexture.data(); }
    CSea *surface() const { return sea.data(); }

private:
    void setupProjection(double aspect);
    void setupCamera();

    double angle = 0.0;
    double texOffset = 0.0;
    // Whether this context has drawn a frame, which left the water texture bound.
    bool drewInContext = false;
    QScopedPointer<QOpenGLTexture> backTexture;
    QScopedPointer<QOpenGLTexture> seaTexture;
    QScopedPointer<CSea> sea;
};

#endif // SCENERENDERER_H
