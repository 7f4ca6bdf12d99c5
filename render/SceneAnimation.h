#ifndef SCENEANIMATION_H
#define SCENEANIMATION_H

#include <QScopedPointer>
#include <QtGlobal>

#include <atomic>
#include <mutex>

class CSea;
class QObject;

// Where the scene's animation stands: the sea with its waves, the turn of the sea and the
// drift of the sky, and the frames drawn so far. It outlives the GL resources that draw it,
// so a host whose drawing starts over (a new context, a new window) goes on from the frame it
// had. One thread at a time steps or draws it (lock drawing()); frames() may be read from any.
class SceneAnimation
{
public:
    // Builds the sea from rand(): the caller seeds the generator first. The sea's worker pool
    // hangs off `owner`, which may be null.
    explicit SceneAnimation(QObject *owner);
    ~SceneAnimation();

    SceneAnimation(const SceneAnimation &) = delete;
    SceneAnimation &operator=(const SceneAnimation &) = delete;

    // One frame on: the waves' new heights; the turn and the drift of this frame become the
    // ones shown, and the next frame's are one step further.
    void step();

    // The next frame's turn (degrees) and sky offset.
    double rotation() const { return angle; }
    double skyOffset() const { return texOffset; }
    // Puts the animation where it would be after some frames.
    void setAnimation(double rotation, double skyOffset);
    // The turn and sky offset of the frame stepped last.
    double shownRotation() const { return shownAngle; }
    double shownSkyOffset() const { return shownTexOffset; }

    qint64 frames() const { return stepped.load(); }
    CSea *surface() const { return sea.data(); }
    std::mutex &drawing() { return lock; }

private:
    QScopedPointer<CSea> sea;
    double angle = 0.0;
    double texOffset = 0.0;
    double shownAngle = 0.0;
    double shownTexOffset = 0.0;
    std::atomic<qint64> stepped{0};
    std::mutex lock;
};

#endif // SCENEANIMATION_H
