#include "SeaItem.h"

#include "SceneRenderer.h"
#include "SeaItemRenderer.h"
#include "StillScene.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRendererInterface>
#include <QSGTexture>
#include <QTimer>

namespace {

constexpr int defaultInterval = 25;

} // namespace

SeaItem::SeaItem(QQuickItem *parent)
    : QQuickFramebufferObject(parent)
    , frameTimer(new QTimer(this))
    , painted(std::make_shared<std::atomic<qint64>>(0))
{
    // The scene graph shows the framebuffer with its first row at the top; GL's is the bottom.
    setMirrorVertically(true);
    frameTimer->setInterval(defaultInterval);
    connect(frameTimer, &QTimer::timeout, this, &SeaItem::tick);
}

SeaItem::~SeaItem() = default;

void SeaItem::setRunning(bool run)
{
    if (running == run)
        return;
    running = run;
    schedule();
    Q_EMIT runningChanged();
}

int SeaItem::frameInterval() const
{
    return frameTimer->interval();
}

void SeaItem::setFrameInterval(int milliseconds)
{
    // A frame needs a turn of the event loop: no interval below one millisecond.
    milliseconds = qMax(1, milliseconds);
    if (milliseconds == frameTimer->interval())
        return;
    frameTimer->setInterval(milliseconds);
    Q_EMIT frameIntervalChanged();
}

qint64 SeaItem::frames() const
{
    return painted->load();
}

QQuickFramebufferObject::Renderer *SeaItem::createRenderer() const
{
    // Every item gets waves of the time it first draws.
    SceneRenderer::seedWaves();
    return new SeaItemRenderer(painted);
}

bool SeaItem::drawsWithGl() const
{
    const QSGRendererInterface *rif = window() ? window()->rendererInterface() : nullptr;
    return rif && rif->graphicsApi() == QSGRendererInterface::OpenGL;
}

QSGNode *SeaItem::updatePaintNode(QSGNode *node, UpdatePaintNodeData *data)
{
    const QSize pixels = (size() * window()->effectiveDevicePixelRatio()).toSize();
    if (drawsWithGl()) {
        // The scene graph synchronises the item for any change, and every synchronisation
        // would draw a frame: a paused sea draws only when its size asks for a new framebuffer.
        if (node && !frameWanted && pixels == framedPixels)
            return node;
        frameWanted = false;
        framedPixels = pixels;
        return QQuickFramebufferObject::updatePaintNode(node, data);
    }

    // No GL to draw with: the still picture, painted again only when the size changes.
    if (pixels.isEmpty()) {
        delete node;
        return nullptr;
    }
    auto *image = static_cast<QSGImageNode *>(node);
    if (!image) {
        image = window()->createImageNode();
        image->setOwnsTexture(true);
    }
    if (!image->texture() || image->texture()->textureSize() != pixels)
        image->setTexture(window()->createTextureFromImage(StillScene::paint(pixels)));
    image->setRect(boundingRect());
    return image;
}

void SeaItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickFramebufferObject::itemChange(change, value);
    if (change == ItemSceneChange) {
        if (shownIn)
            disconnect(shownIn, nullptr, this, nullptr);
        shownIn = value.window;
        if (shownIn)
            connect(shownIn, &QWindow::visibilityChanged, this, &SeaItem::schedule);
    }
    if (change == ItemSceneChange || change == ItemVisibleHasChanged)
        schedule();
}

void SeaItem::schedule()
{
    const bool seen = running && isVisible() && shownIn && shownIn->isVisible();
    if (seen && !frameTimer->isActive())
        frameTimer->start();
    else if (!seen)
        frameTimer->stop();
}

void SeaItem::tick()
{
    // A covered or minimised window is not exposed: nothing of a frame would be seen.
    if (shownIn && shownIn->isExposed() && drawsWithGl()) {
        frameWanted = true;
        update();
    }
}
