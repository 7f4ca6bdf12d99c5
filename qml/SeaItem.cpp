#include "SeaItem.h"

#include "FrameClock.h"
#include "GlStateGuard.h"
#include "SceneAnimation.h"
#include "SceneRenderer.h"
#include "SeaRenderNode.h"
#include "StillScene.h"

#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRendererInterface>
#include <QSGTexture>
#include <QSurfaceFormat>

SeaItem::SeaItem(QQuickItem *parent)
    : QQuickItem(parent)
    , frameTimer(new FrameClock(this))
{
    setFlag(ItemHasContents);
    connect(frameTimer, &FrameClock::frameDue, this, &SeaItem::tick);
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
    if (frameTimer->setInterval(milliseconds))
        Q_EMIT frameIntervalChanged();
}

qint64 SeaItem::frames() const
{
    return animation ? animation->frames() : 0;
}

QOpenGLContext *SeaItem::sceneGraphContext() const
{
    const QSGRendererInterface *rif = window()->rendererInterface();
    if (!rif || rif->graphicsApi() != QSGRendererInterface::OpenGL)
        return nullptr;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return static_cast<QOpenGLContext *>(
        rif->getResource(window(), QSGRendererInterface::OpenGLContextResource));
#else
    // Qt 5 synchronises the items with the scene graph's context current.
    return QOpenGLContext::currentContext();
#endif
}

QSGNode *SeaItem::updatePaintNode(QSGNode *node, UpdatePaintNodeData *)
{
    // Decided here, where the context is known, before any GL call: fixed-function drawing,
    // and a depth buffer, by which the sky hides the water behind it.
    const QOpenGLContext *context = sceneGraphContext();
    drawsStill = !context || !GlStateGuard::fixedFunction(context)
                 || context->format().depthBufferSize() <= 0;
    if (drawsStill)
        return stillPicture(node);

    auto *sea = node && node->type() == QSGNode::RenderNodeType ? static_cast<SeaRenderNode *>(node)
                                                                : nullptr;
    if (!sea) {
        delete node;
        if (!animation) {
            SceneRenderer::seedWaves();
            animation = std::make_shared<SceneAnimation>(nullptr);
        }
        sea = new SeaRenderNode(animation);
        // The first frame in a window: a new sea steps to its first, one that drew before
        // shows where it stood.
    }
    const QSizeF windowPixels = QSizeF(window()->size()) * window()->effectiveDevicePixelRatio();
    sea->setSize(size(), windowPixels.toSize());
    if (frameWanted)
        sea->wantStep();
    frameWanted = false;
    sea->markDirty(QSGNode::DirtyMaterial);
    return sea;
}

QSGNode *SeaItem::stillPicture(QSGNode *node)
{
    // Painted again only when the size in pixels changes.
    const QSize pixels = (size() * window()->effectiveDevicePixelRatio()).toSize();
    if (pixels.isEmpty()) {
        delete node;
        return nullptr;
    }
    auto *image = node && node->type() == QSGNode::GeometryNodeType ? static_cast<QSGImageNode *>(node)
                                                                    : nullptr;
    if (!image) {
        delete node;
        image = window()->createImageNode();
        image->setOwnsTexture(true);
    }
    if (!image->texture() || image->texture()->textureSize() != pixels)
        image->setTexture(window()->createTextureFromImage(StillScene::paint(pixels)));
    image->setRect(boundingRect());
    return image;
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
void SeaItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}
#else
void SeaItem::geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChanged(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}
#endif

void SeaItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        if (shownIn)
            disconnect(shownIn, nullptr, this, nullptr);
        shownIn = value.window;
        if (shownIn)
            connect(shownIn, &QWindow::visibilityChanged, this, &SeaItem::schedule);
    }
    // A screen of another scale: the still picture is painted again at its pixels.
    if (change == ItemDevicePixelRatioHasChanged)
        update();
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
    // A covered or minimised window is not exposed: nothing of a frame would be seen. The
    // still picture has no frames.
    if (shownIn && shownIn->isExposed() && !drawsStill) {
        frameWanted = true;
        update();
    }
}
