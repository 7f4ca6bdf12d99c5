#include "QtVantrel.h"
#include "ChildProgram.h"
#include "ScenePicture.h"
#include "SeaWindow.h"

#include <QMutex>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickItem>
#include <QSGRenderNode>
#include <QSGRendererInterface>
#include <QSurfaceFormat>
#include <QtTest>
#include <qopengl.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>

namespace {

const QByteArray plainSea = R"(
import QtQuick 2.0
import Vantrel 1.0
Sea { objectName: "sea" }
)";

// The lock screen's clock and a plain panel over the sea: the scene graph draws them after it.
const QByteArray seaUnderItems = R"(
import QtQuick 2.0
import Vantrel 1.0
Item {
    Sea { objectName: "sea"; anchors.fill: parent }
    Rectangle { x: 20; y: 20; width: 100; height: 60; color: "#2a7f3c" }
    Rectangle { x: 20; y: 100; width: 100; height: 60; color: "#ffffff"; opacity: 0.5 }
    Text { x: 200; y: 20; text: "12:34"; color: "white"; font.pixelSize: 64 }
}
)";

const QString sea = QStringLiteral("sea");

// Every wait in this test waits for a state, up to this ceiling.
const int ceiling = 60000;

// Where the sea lands in a 640x360 window: always at (100, 50), 320x180, whatever it is drawn
// into first. A layer or an effect's source is a texture of its own, which the scene graph
// draws upside down (GL counts its rows from the bottom) and of a size of its own.
struct Placement
{
    const char *name;
    const char *scene;
};
const Placement placements[] = {
    {"in its window", "Item { Sea { objectName: \"sea\"; x: 100; y: 50; width: 320; height: 180 } }"},
    {"in a layer", "Item { Item { x: 100; y: 50; width: 320; height: 180; layer.enabled: true\n"
                   "Sea { objectName: \"sea\"; anchors.fill: parent } } }"},
    {"in a layer larger than it, at an offset",
     "Item { Item { x: 60; y: 30; width: 420; height: 260; layer.enabled: true\n"
     "Sea { objectName: \"sea\"; x: 40; y: 20; width: 320; height: 180 } } }"},
    // As a lock screen shows its wallpaper: the item itself hidden, an effect's source of it
    // drawn elsewhere in the window.
    {"through an effect's source",
     "Item { Item { id: wallpaper; x: 200; y: 120; width: 320; height: 180\n"
     "Sea { objectName: \"sea\"; anchors.fill: parent } }\n"
     "ShaderEffectSource { sourceItem: wallpaper; hideSource: true\n"
     "x: 100; y: 50; width: 320; height: 180 } }"},
    {"through an effect's source, in a layer",
     "Item { Item { id: wallpaper; x: 0; y: 0; width: 320; height: 180\n"
     "Sea { objectName: \"sea\"; anchors.fill: parent } }\n"
     "Item { x: 90; y: 40; width: 340; height: 200; layer.enabled: true\n"
     "ShaderEffectSource { sourceItem: wallpaper; hideSource: true\n"
     "x: 10; y: 10; width: 320; height: 180 } } }"},
};

// The scene view that draws only when asked: its frame timer is held, and every paint is one
// step of its animation, counted. It keeps the picture of the frame numbered `keep`.
class HeldView : public QtVantrel
{
public:
    HeldView() { setFrameInterval(std::numeric_limits<int>::max()); }

    int painted = 0;
    int keep = 0;
    QImage kept;

protected:
    void paintGL() override
    {
        QtVantrel::paintGL();
        if (++painted == keep)
            kept = grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    }
};

// Mean difference of the three channels, per pixel, between two pictures of one size.
double meanDifference(const QImage &a, const QImage &b, const QRect &rect)
{
    double sum = 0.0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * rect.width() * rect.height());
}

// Checks a picture of a 640x360 window whose scene is itemsOverTheSea: empty when the items
// drawn after the sea look right, else what is wrong.
QString itemsAboveLookRight(const QImage &picture)
{
    QStringList wrong;
    const int green = ScenePicture::pixelsOf(picture.copy(20, 20, 100, 60), qRgb(0x2a, 0x7f, 0x3c));
    if (green != 100 * 60)
        wrong << QStringLiteral("%1 of the panel's pixels are its green").arg(green);
    // Half-transparent white over the sea: lighter than the sea, but not white.
    const QColor veil = ScenePicture::averageOf(picture, QRect(20, 100, 100, 60));
    const QColor under = ScenePicture::averageOf(picture, QRect(20, 170, 100, 60));
    if (veil.lightness() <= under.lightness() + 40 || veil.lightness() >= 250)
        wrong << QStringLiteral("the veil is %1 over %2").arg(veil.name(), under.name());
    int white = 0;
    const QImage clock = picture.copy(200, 20, 200, 80);
    for (int y = 0; y < clock.height(); ++y)
        for (int x = 0; x < clock.width(); ++x)
            white += qGray(clock.pixel(x, y)) > 235;
    if (white <= 400)
        wrong << QStringLiteral("the clock has %1 white pixels").arg(white);
    const QString bands = ScenePicture::seaBands(picture.copy(0, 0, 640, 360));
    if (bands.contains(QLatin1String("near sea")))
        wrong << bands;
    return wrong.join(QStringLiteral("; "));
}

// The GL state that Qt Quick's renderer and fixed-function drawing may touch, by name.
using GlState = QMap<QString, QVector<float>>;

GlState readGlState()
{
    GlState state;
    const auto enabled = [&](const char *name, GLenum cap) {
        state[QLatin1String(name)] = {float(glIsEnabled(cap))};
    };
    const auto value = [&](const char *name, GLenum pname, int count) {
        QVector<float> v(16, -1.0f);
        glGetFloatv(pname, v.data());
        v.resize(count);
        state[QLatin1String(name)] = v;
    };
    enabled("blend", GL_BLEND);
    enabled("depth test", GL_DEPTH_TEST);
    enabled("scissor test", GL_SCISSOR_TEST);
    enabled("stencil test", GL_STENCIL_TEST);
    enabled("cull face", GL_CULL_FACE);
    enabled("texture 2D", GL_TEXTURE_2D);
    enabled("fog", GL_FOG);
    enabled("polygon smooth", GL_POLYGON_SMOOTH);
    value("program", GL_CURRENT_PROGRAM, 1);
    value("array buffer", GL_ARRAY_BUFFER_BINDING, 1);
    value("element array buffer", GL_ELEMENT_ARRAY_BUFFER_BINDING, 1);
    value("vertex array", GL_VERTEX_ARRAY_BINDING, 1);
    value("framebuffer", GL_FRAMEBUFFER_BINDING, 1);
    value("active texture", GL_ACTIVE_TEXTURE, 1);
    value("texture binding", GL_TEXTURE_BINDING_2D, 1);
    value("viewport", GL_VIEWPORT, 4);
    value("scissor box", GL_SCISSOR_BOX, 4);
    value("colour mask", GL_COLOR_WRITEMASK, 4);
    value("clear colour", GL_COLOR_CLEAR_VALUE, 4);
    value("depth clear", GL_DEPTH_CLEAR_VALUE, 1);
    value("depth mask", GL_DEPTH_WRITEMASK, 1);
    value("depth func", GL_DEPTH_FUNC, 1);
    value("blend src", GL_BLEND_SRC_RGB, 1);
    value("blend dst", GL_BLEND_DST_RGB, 1);
    value("blend src alpha", GL_BLEND_SRC_ALPHA, 1);
    value("blend dst alpha", GL_BLEND_DST_ALPHA, 1);
    value("stencil func", GL_STENCIL_FUNC, 1);
    value("stencil mask", GL_STENCIL_WRITEMASK, 1);
    value("front face", GL_FRONT_FACE, 1);
    value("unpack alignment", GL_UNPACK_ALIGNMENT, 1);
    value("matrix mode", GL_MATRIX_MODE, 1);
    value("current colour", GL_CURRENT_COLOR, 4);
    value("modelview", GL_MODELVIEW_MATRIX, 16);
    value("projection", GL_PROJECTION_MATRIX, 16);
    // An enum this context does not know leaves its value unread: no error left for the host.
    while (glGetError() != GL_NO_ERROR) {
    }
    return state;
}

// The names whose values differ between two readings, with both values.
QString differences(const GlState &before, const GlState &after)
{
    QStringList wrong;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (after.value(it.key()) == it.value())
            continue;
        QStringList was, is;
        for (float v : it.value())
            was << QString::number(v);
        for (float v : after.value(it.key()))
            is << QString::number(v);
        wrong << QStringLiteral("%1 was %2, is %3").arg(it.key(), was.join(' '), is.join(' '));
    }
    return wrong.join(QStringLiteral("; "));
}

// What two GlStateProbe items read in one frame of their window.
struct ProbeReadings
{
    QMutex lock;
    GlState pending;
    GlState before;
    GlState after;
    int pairs = 0;
    // The probe whose state the next one puts back.
    class ProbeNode *restore = nullptr;
};

// A render node that reads the GL state where it lies in the scene. The one that comes first
// ("before") also sets state the scene graph leaves to others (a texture unit and a texture
// of its own bound on it, a clear colour, an alignment); the one that comes next ("after")
// reads what is left and puts that state back.
class ProbeNode : public QSGRenderNode
{
public:
    ProbeNode(std::shared_ptr<ProbeReadings> readings, bool first)
        : readings(std::move(readings))
        , first(first)
    {
    }
    ~ProbeNode() override
    {
        if (texture && QOpenGLContext::currentContext())
            glDeleteTextures(1, &texture);
    }
    StateFlags changedStates() const override { return {}; }
    void render(const RenderState *) override
    {
        QOpenGLFunctions *f = QOpenGLContext::currentContext()->functions();
        if (first) {
            QMutexLocker locker(&readings->lock);
            glGetFloatv(GL_COLOR_CLEAR_VALUE, savedClear);
            f->glGetIntegerv(GL_ACTIVE_TEXTURE, &savedUnit);
            f->glGetIntegerv(GL_UNPACK_ALIGNMENT, &savedAlignment);
            f->glActiveTexture(GL_TEXTURE1);
            f->glGetIntegerv(GL_TEXTURE_BINDING_2D, &savedTexture);
            if (!texture)
                glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            glClearColor(0.25f, 0.5f, 0.75f, 0.125f);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
            readings->pending = readGlState();
            readings->restore = this;
            return;
        }
        QMutexLocker locker(&readings->lock);
        readings->after = readGlState();
        readings->before = readings->pending;
        ++readings->pairs;
        if (ProbeNode *set = readings->restore)
            set->restore();
        readings->restore = nullptr;
    }

private:
    void restore()
    {
        QOpenGLFunctions *f = QOpenGLContext::currentContext()->functions();
        glBindTexture(GL_TEXTURE_2D, GLuint(savedTexture));
        f->glActiveTexture(GLenum(savedUnit));
        glClearColor(savedClear[0], savedClear[1], savedClear[2], savedClear[3]);
        glPixelStorei(GL_UNPACK_ALIGNMENT, savedAlignment);
    }

    std::shared_ptr<ProbeReadings> readings;
    bool first;
    GLuint texture = 0;
    GLfloat savedClear[4] = {};
    GLint savedUnit = 0;
    GLint savedTexture = 0;
    GLint savedAlignment = 4;
};

// The item of a ProbeNode; objectName "before" for the first of a pair.
class GlStateProbe : public QQuickItem
{
public:
    GlStateProbe() { setFlag(ItemHasContents); }
    std::shared_ptr<ProbeReadings> readings;

protected:
    QSGNode *updatePaintNode(QSGNode *node, UpdatePaintNodeData *) override
    {
        if (!node)
            node = new ProbeNode(readings, objectName() == QLatin1String("before"));
        node->markDirty(QSGNode::DirtyMaterial);
        return node;
    }
};

} // namespace

class tst_SeaItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void drawsTheSceneAndAdvances();
    void noFramesWhileUnseen_data();
    void noFramesWhileUnseen();
    void twoWindowsBothDraw();
    void drawsAgainInANewWindow();
    void itemsAboveItLookRight();
    void leavesTheGlStateAsItWas_data();
    void leavesTheGlStateAsItWas();
    void stillPictureWithoutFixedFunction_data();
    void stillPictureWithoutFixedFunction();
    void goesOnFromItsFrame_data();
    void goesOnFromItsFrame();
    void sameSkyAsTheWidget();
    void staysOnItsOwnPixels_data();
    void staysOnItsOwnPixels();
    void drawsAtItsScreensScale_data();
    void drawsAtItsScreensScale();
    void properties();
};

void tst_SeaItem::initTestCase()
{
    SeaWindow probe(plainSea);
    QVERIFY2(probe.root, qPrintable(probe.status));
    QCOMPARE(probe.root->metaObject()->className(), "SeaItem");
}

void tst_SeaItem::drawsTheSceneAndAdvances()
{
    SeaWindow w(plainSea);
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QVERIFY(w.waitForFrames(sea, 3));
    const QString bands = ScenePicture::seaBands(w.grab());
    QVERIFY2(bands.isEmpty(), qPrintable(bands));
    QVERIFY(w.waitForFrames(sea, 3));
}

void tst_SeaItem::noFramesWhileUnseen_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("window hidden") << "window";
    QTest::newRow("item invisible") << "visible";
    QTest::newRow("not running") << "running";
}

void tst_SeaItem::noFramesWhileUnseen()
{
    QFETCH(QString, how);
    SeaWindow w(plainSea);
    // A sea that goes on drawing in a window beside it: its frames are the chances the paused
    // one has to draw, however busy the machine.
    SeaWindow other(plainSea, QSize(320, 180));
    QQuickItem *item = w.item(sea);
    w.window.setPosition(0, 0);
    other.window.setPosition(0, 400);
    w.window.show();
    other.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QVERIFY(QTest::qWaitForWindowExposed(&other.window));
    QVERIFY(w.waitForFrames(sea, 2));

    const bool hidden = how == QLatin1String("window");
    const auto seen = [&](bool on) {
        if (hidden)
            w.window.setVisible(on);
        else
            item->setProperty(how.toLatin1().constData(), on);
    };
    seen(false);
    // A frame asked for before the pause may still come: the window's next frame draws it.
    // (A hidden window's scene graph has finished with it once hiding returns.)
    if (!hidden)
        QVERIFY(w.drawFrame());
    const qint64 paused = w.number(sea, "frames");
    // Ten frames of the other sea, and frames of the window's own, in which any item that
    // asks to draw is drawn: none brings the paused sea a frame.
    for (int frame = 0; frame < 10; ++frame) {
        QVERIFY(other.waitForFrames(sea, 1));
        if (!hidden)
            QVERIFY(w.drawFrame());
    }
    QCOMPARE(w.number(sea, "frames"), paused);

    seen(true);
    QVERIFY(w.waitForFrames(sea, 2));
}

void tst_SeaItem::twoWindowsBothDraw()
{
    // One wallpaper per screen: two windows, two scene graphs, two renderers at once.
    SeaWindow left(plainSea, QSize(480, 270));
    SeaWindow right(plainSea, QSize(480, 270));
    left.window.setPosition(0, 0);
    right.window.setPosition(600, 0);
    left.window.show();
    right.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&left.window));
    QVERIFY(QTest::qWaitForWindowExposed(&right.window));
    QVERIFY(left.waitForFrames(sea, 3));
    QVERIFY(right.waitForFrames(sea, 3));
    for (SeaWindow *w : {&left, &right}) {
        const QString bands = ScenePicture::seaBands(w->grab());
        QVERIFY2(bands.isEmpty(), qPrintable(bands));
    }
}

void tst_SeaItem::drawsAgainInANewWindow()
{
    for (int round = 0; round < 2; ++round) {
        SeaWindow w(plainSea);
        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QVERIFY(w.waitForFrames(sea, 3));
        const QString bands = ScenePicture::seaBands(w.grab());
        QVERIFY2(bands.isEmpty(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(bands)));
    }
}

void tst_SeaItem::itemsAboveItLookRight()
{
    SeaWindow w(seaUnderItems);
    QVERIFY2(w.root, qPrintable(w.status));
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    // Several frames, so the items are drawn after a frame of the sea more than once.
    QVERIFY(w.waitForFrames(sea, 4));
    const QString wrong = itemsAboveLookRight(w.grab());
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void tst_SeaItem::leavesTheGlStateAsItWas_data()
{
    QTest::addColumn<QByteArray>("between"); // what lies between the two probes
    // The probes alone: what the scene graph itself changes between two nodes (nothing).
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("the sea") << QByteArray("Sea { objectName: \"sea\"; width: 320; height: 180 }");
    // Inside a clip: the scene graph's scissor is on while it draws.
    QTest::newRow("the sea, clipped")
        << QByteArray("Item { x: 10; y: 10; width: 300; height: 150; clip: true\n"
                      "Sea { objectName: \"sea\"; x: -10; y: -10; width: 320; height: 180 } }");
}

void tst_SeaItem::leavesTheGlStateAsItWas()
{
    QFETCH(QByteArray, between);
    qmlRegisterType<GlStateProbe>("VantrelTest", 1, 0, "GlStateProbe");
    // Text and a rectangle before the probes: the scene graph has its own program, buffers
    // and glyph texture bound when it comes to them.
    SeaWindow w("import QtQuick 2.0\nimport Vantrel 1.0\nimport VantrelTest 1.0\nItem {\n"
                "Text { x: 400; y: 20; text: \"12:34\"; color: \"white\"; font.pixelSize: 48 }\n"
                "Rectangle { x: 400; y: 200; width: 100; height: 60; color: \"#802a7f3c\" }\n"
                "GlStateProbe { objectName: \"before\"; width: 1; height: 1 }\n"
                + between + "\nGlStateProbe { objectName: \"after\"; width: 1; height: 1 }\n}\n");
    QVERIFY2(w.root, qPrintable(w.status));
    auto readings = std::make_shared<ProbeReadings>();
    for (const char *name : {"before", "after"})
        static_cast<GlStateProbe *>(w.item(QLatin1String(name)))->readings = readings;
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    if (!between.isEmpty()) {
        if (w.window.rendererInterface()->graphicsApi() != QSGRendererInterface::OpenGL)
            QSKIP("the scene graph does not draw with OpenGL");
        // Frames that stepped and frames that drew the same sea again, with the probes.
        QVERIFY(w.waitForFrames(sea, 3));
    }
    QVERIFY(w.drawFrame());
    QMutexLocker locker(&readings->lock);
    QVERIFY(readings->pairs > 0);
    QVERIFY(!readings->before.isEmpty());
    // The probe's own texture unit, so that a unit left on another is seen.
    QCOMPARE(readings->before.value(QStringLiteral("active texture")), QVector<float>{GL_TEXTURE1});
    const QString changed = differences(readings->before, readings->after);
    QVERIFY2(changed.isEmpty(), qPrintable(changed));
}

void tst_SeaItem::stillPictureWithoutFixedFunction_data()
{
    QTest::addColumn<int>("renderable"); // QSurfaceFormat::RenderableType
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("profile"); // QSurfaceFormat::OpenGLContextProfile
    QTest::newRow("OpenGL ES 2.0") << int(QSurfaceFormat::OpenGLES) << 2 << 0
                                   << int(QSurfaceFormat::NoProfile);
    QTest::newRow("OpenGL 3.2 core profile")
        << int(QSurfaceFormat::OpenGL) << 3 << 2 << int(QSurfaceFormat::CoreProfile);
}

void tst_SeaItem::stillPictureWithoutFixedFunction()
{
    QFETCH(int, renderable);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, profile);
    SeaWindow w(seaUnderItems);
    QVERIFY2(w.root, qPrintable(w.status));
    QSurfaceFormat format = w.window.format();
    format.setRenderableType(QSurfaceFormat::RenderableType(renderable));
    format.setVersion(major, minor);
    format.setProfile(QSurfaceFormat::OpenGLContextProfile(profile));
    w.window.setFormat(format);
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    // The scene graph draws a frame or two for the still picture; the picture is then there.
    QVERIFY(w.drawFrame());
    const QOpenGLContext *context = static_cast<QOpenGLContext *>(
        w.window.rendererInterface()->getResource(&w.window,
                                                  QSGRendererInterface::OpenGLContextResource));
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    if (!context)
        context = w.window.openglContext();
#endif
    QVERIFY(context);
    if (context->isOpenGLES() != (renderable == QSurfaceFormat::OpenGLES)
        || context->format().profile() != QSurfaceFormat::OpenGLContextProfile(profile))
        QSKIP("the platform gave the scene graph another kind of context");

    const QImage picture = w.grab();
    // Right of the items: the still picture's bands.
    const QString bands = ScenePicture::seaBands(picture.copy(420, 0, 220, 360));
    QVERIFY2(bands.isEmpty(), qPrintable(bands));
    const QString wrong = itemsAboveLookRight(picture);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QCOMPARE(w.number(sea, "frames"), 0);
}

void tst_SeaItem::goesOnFromItsFrame_data()
{
    QTest::addColumn<bool>("newWindow"); // else the same window's scene graph starts over
    QTest::newRow("a new window") << true;
    QTest::newRow("the scene graph started over") << false;
}

void tst_SeaItem::goesOnFromItsFrame()
{
    QFETCH(bool, newWindow);
    const QSize size(640, 360);
    SeaWindow w(plainSea, size);
    SeaWindow other("import QtQuick 2.0\nItem {}", size);
    QVERIFY2(other.root, qPrintable(other.status));
    QQuickItem *item = w.item(sea);
    w.window.setPosition(0, 0);
    other.window.setPosition(0, 400);
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QVERIFY(w.waitForFrames(sea, 5));
    item->setProperty("running", false);
    QVERIFY(w.drawFrame());
    const qint64 frame = w.number(sea, "frames");
    const QImage before = w.grab();

    SeaWindow &shown = newWindow ? other : w;
    if (newWindow) {
        item->setParentItem(other.root.data());
        other.window.show();
    } else {
        // Shared with the render thread, which says so again when the window goes, long
        // after this block.
        const auto invalidated = std::make_shared<std::atomic<int>>(0);
        QObject::connect(
            &w.window, &QQuickWindow::sceneGraphInvalidated, &w.window,
            [invalidated] { ++*invalidated; }, Qt::DirectConnection);
        w.window.setPersistentSceneGraph(false);
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        w.window.setPersistentGraphics(false);
#else
        w.window.setPersistentOpenGLContext(false);
#endif
        w.window.hide();
        w.window.releaseResources();
        QTRY_VERIFY_WITH_TIMEOUT(*invalidated > 0, ceiling);
        w.window.show();
    }
    QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
    QVERIFY(shown.drawFrame());
    const QImage after = shown.grab();
    // The same frame, with the same waves: the picture it left.
    QCOMPARE(w.number(sea, "frames"), frame);
    const double changed = ScenePicture::waterChanged(before, after);
    QVERIFY2(changed < 0.01, qPrintable(QStringLiteral("%1 of the water changed").arg(changed)));
    const QRect sky(0, 360 * 5 / 100, 640, 360 * 40 / 100);
    const double skyMoved = meanDifference(before, after, sky);
    QVERIFY2(skyMoved < 0.1, qPrintable(QString::number(skyMoved)));

    // And on from there.
    item->setProperty("running", true);
    QVERIFY(w.waitForFrames(sea, 2));
    QVERIFY(w.number(sea, "frames") >= frame + 2);
}

void tst_SeaItem::sameSkyAsTheWidget()
{
    // The sky depends only on the frame count, not on the waves: at the same frame the two
    // hosts show the same sky. The item draws some frames and stops; the view, which draws
    // only when asked, is then brought to the same frame.
    const QSize size(640, 360);
    SeaWindow w(plainSea, size);
    w.window.setPosition(0, 400);
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    // Some tens of frames: a sky some frames off would be pixels off.
    QVERIFY(w.waitForFrames(sea, 40));
    w.item(sea)->setProperty("running", false);
    // A frame asked for before it stopped is drawn by the window's next.
    QVERIFY(w.drawFrame());
    const qint64 frame = w.number(sea, "frames");
    const QImage item = w.grab();
    QCOMPARE(w.number(sea, "frames"), frame);

    HeldView view;
    view.keep = int(frame);
    view.resize(size);
    view.move(0, 0);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // (Frames it drew of its own, e.g. when first shown, count too.)
    while (view.kept.isNull()) {
        const int painted = view.painted;
        view.update();
        QVERIFY(QTest::qWaitFor([&] { return view.painted > painted; }, ceiling));
    }
    const QImage &widget = view.kept;
    QCOMPARE(widget.size(), item.size());
    // From below the black strip at the top down to above the horizon's glow.
    const QRect sky(0, 360 * 5 / 100, 640, 360 * 40 / 100);
    // The same frame draws the same sky: a frame's drift apart is a mean of 0.17 here.
    const double difference = meanDifference(widget, item, sky);
    QVERIFY2(difference < 0.1, qPrintable(QString("%1 at frame %2").arg(difference).arg(frame)));
    // An upside-down sea would put the water at the top.
    const QString bands = ScenePicture::seaBands(item);
    QVERIFY2(bands.isEmpty(), qPrintable(bands));
}

void tst_SeaItem::staysOnItsOwnPixels_data()
{
    QTest::addColumn<QByteArray>("scene");
    for (const Placement &placement : placements)
        QTest::newRow(placement.name) << QByteArray(placement.scene);
}

void tst_SeaItem::staysOnItsOwnPixels()
{
    // A sea that does not fill its window: every pixel of its rectangle is the scene's, the
    // right way up, and not one pixel beyond it, on any side, is touched; a scene one pixel
    // larger than the item would be scaled and shifted against the same frame drawn elsewhere.
    QFETCH(QByteArray, scene);
    SeaWindow w("import QtQuick 2.0\nimport Vantrel 1.0\n" + scene);
    QVERIFY2(w.root, qPrintable(w.status));
    // A colour the scene never draws.
    const QRgb background = qRgb(0xff, 0x00, 0xff);
    w.window.setColor(QColor(background));
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    // Run with a scale factor (see drawsAtItsScreensScale), every length is that many pixels.
    const double ratio = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
    QCOMPARE(w.window.effectiveDevicePixelRatio(), ratio);
    const auto px = [ratio](int length) { return int(std::lround(length * ratio)); };
    QVERIFY(w.waitForFrames(sea, 3));
    QVERIFY(w.drawFrame());
    const QImage picture = w.grab();
    QCOMPARE(picture.size(), QSize(px(640), px(360)));
    const QRect item(px(100), px(50), px(320), px(180));
    // The sky on top, the water below.
    const QString bands = ScenePicture::seaBands(picture.copy(item));
    QVERIFY2(bands.isEmpty(), qPrintable(bands));
    const int columns = item.width();
    const int rows = item.height();
    // The lines just outside the item: all background.
    QCOMPARE(ScenePicture::pixelsOf(picture.copy(item.left() - 1, item.top(), 1, rows), background),
             rows);
    QCOMPARE(ScenePicture::pixelsOf(picture.copy(item.right() + 1, item.top(), 1, rows), background),
             rows);
    QCOMPARE(ScenePicture::pixelsOf(picture.copy(item.left(), item.top() - 1, columns, 1), background),
             columns);
    QCOMPARE(
        ScenePicture::pixelsOf(picture.copy(item.left(), item.bottom() + 1, columns, 1), background),
        columns);
    // Its own outermost lines: all the scene's.
    QCOMPARE(ScenePicture::pixelsOf(picture.copy(item.left(), item.top(), 1, rows), background), 0);
    QCOMPARE(ScenePicture::pixelsOf(picture.copy(item.right(), item.top(), 1, rows), background), 0);
    QCOMPARE(ScenePicture::pixelsOf(picture.copy(item.left(), item.top(), columns, 1), background), 0);
    QCOMPARE(ScenePicture::pixelsOf(picture.copy(item.left(), item.bottom(), columns, 1), background),
             0);
}

void tst_SeaItem::drawsAtItsScreensScale_data()
{
    QTest::addColumn<QString>("factor");
    QTest::newRow("twice") << QStringLiteral("2");
    QTest::newRow("one and a half") << QStringLiteral("1.5");
}

void tst_SeaItem::drawsAtItsScreensScale()
{
    // A window on a screen of another scale: the same scenes, every one of them drawn on the
    // item's pixels at that scale, not on a part of them nor beyond them. The scale is the
    // program's from its start: this test again, in a child of its own.
    QFETCH(QString, factor);
    ChildProgram child(QCoreApplication::applicationFilePath());
    QProcessEnvironment scaled;
    scaled.insert(QStringLiteral("QT_SCALE_FACTOR"), factor);
    child.start({QStringLiteral("staysOnItsOwnPixels")}, scaled);
    QVERIFY2(child.process.waitForStarted(ceiling), qPrintable(child.process.errorString()));
    QVERIFY(child.process.waitForFinished(10 * ceiling));
    const QString output = QString::fromLocal8Bit(child.process.readAllStandardOutput());
    QVERIFY2(child.process.exitStatus() == QProcess::NormalExit && child.process.exitCode() == 0,
             qPrintable(output));
    // Every scene ran and passed: none was skipped.
    for (const Placement &placement : placements) {
        const QString passed = QStringLiteral("PASS   : tst_SeaItem::staysOnItsOwnPixels(%1)")
                                   .arg(QLatin1String(placement.name));
        QVERIFY2(output.contains(passed), qPrintable(output));
    }
}

void tst_SeaItem::properties()
{
    SeaWindow w(plainSea);
    QQuickItem *item = w.item(sea);
    QCOMPARE(item->property("running").toBool(), true);
    QCOMPARE(item->property("frameInterval").toInt(), 25);
    QCOMPARE(item->property("frames").toLongLong(), 0);
    QSignalSpy intervalChanged(item, SIGNAL(frameIntervalChanged()));
    QSignalSpy runningChanged(item, SIGNAL(runningChanged()));
    item->setProperty("frameInterval", 100);
    item->setProperty("frameInterval", 100);
    item->setProperty("running", false);
    QCOMPARE(item->property("frameInterval").toInt(), 100);
    QCOMPARE(intervalChanged.count(), 1);
    QCOMPARE(runningChanged.count(), 1);
    // No interval below a millisecond.
    item->setProperty("frameInterval", 0);
    QCOMPARE(item->property("frameInterval").toInt(), 1);
}

QTEST_MAIN(tst_SeaItem)
#include "tst_seaitem.moc"
