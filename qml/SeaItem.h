#ifndef SEAITEM_H
#define SEAITEM_H

#include <QQuickItem>

#include <memory>

class FrameClock;
class QOpenGLContext;
class QQuickWindow;
class SceneAnimation;

// The sea as a Qt Quick item, for the Plasma wallpaper and anything else that shows QML. It
// draws inside the window's own scene graph, beneath the items above it, only while it is
// running, visible and in an exposed window, at most once every frameInterval milliseconds.
// Where the scene graph cannot draw fixed-function OpenGL (the software backend, other
// graphics APIs, OpenGL ES, a core profile) it shows a still picture of the scene instead.
// The animation is the item's own: in a new window, or after the scene graph started over,
// the sea goes on from the frame it had, with the same waves.
class SeaItem : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(bool running READ isRunning WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(int frameInterval READ frameInterval WRITE setFrameInterval NOTIFY frameIntervalChanged)
    // Frames drawn so far (the still picture counts none); read when asked, no signal.
    Q_PROPERTY(qint64 frames READ frames)

public:
    explicit SeaItem(QQuickItem *parent = nullptr);
    ~SeaItem() override;

    bool isRunning() const { return running; }
    void setRunning(bool running);
    int frameInterval() const;
    void setFrameInterval(int milliseconds);
    qint64 frames() const;

Q_SIGNALS:
    void runningChanged();
    void frameIntervalChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *node, UpdatePaintNodeData *data) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
#else
    void geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry) override;
#endif

private:
    // Starts the frame timer when frames can be seen, and stops it when they cannot.
    void schedule();
    void tick();
    // The scene graph's OpenGL context, during a synchronisation; null for any other API.
    QOpenGLContext *sceneGraphContext() const;
    QSGNode *stillPicture(QSGNode *node);

    FrameClock *frameTimer;
    bool running = true;
    QQuickWindow *shownIn = nullptr;
    // Set by the timer's tick, taken by the next synchronisation: only such a frame steps the
    // animation; the window's other frames draw the same picture again.
    bool frameWanted = false;
    // What the last synchronisation found the scene graph able to draw.
    bool drawsStill = false;
    // Made at the first frame drawn, so every item gets waves of the time it first draws.
    std::shared_ptr<SceneAnimation> animation;
};

#endif // SEAITEM_H
