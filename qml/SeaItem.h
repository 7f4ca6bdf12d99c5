#ifndef SEAITEM_H
#define SEAITEM_H

#include <QQuickFramebufferObject>

#include <atomic>
#include <memory>

class QTimer;
class QQuickWindow;

// The sea as a Qt Quick item, for the Plasma wallpaper and anything else that shows QML.
// It draws only while it is running, visible and in an exposed window, at most once every
// frameInterval milliseconds. Where the scene graph is not OpenGL (the software backend) it
// shows a still picture of the scene instead.
class SeaItem : public QQuickFramebufferObject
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

    Renderer *createRenderer() const override;

Q_SIGNALS:
    void runningChanged();
    void frameIntervalChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *node, UpdatePaintNodeData *data) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    // Starts the frame timer when frames can be seen, and stops it when they cannot.
    void schedule();
    void tick();
    bool drawsWithGl() const;

    QTimer *frameTimer;
    bool running = true;
    QQuickWindow *shownIn = nullptr;
    // Set by the timer's tick, taken by the next synchronisation: only then, or for a new
    // size, does the framebuffer get a frame.
    bool frameWanted = false;
    QSize framedPixels;
    std::shared_ptr<std::atomic<qint64>> painted;
};

#endif // SEAITEM_H
