/*
 * Checks Platform's window calls from both sides: another X client, x, makes and changes the
 * windows, Platform is asked about them or told to act on them, and the client reads the resulting
 * state back. Most tables describe a window by a Handle value, which make() turns into a real
 * handle while the row runs. Failure cases look for side effects as well as a false return, such
 * as a stale rectangle, a moved window or a callback. The watch and signal tests also need a
 * running event loop, since what they wait for arrives later than the call that causes it.
 */
#include "Platform.h"
#include "XcbClient.h"

#include <QtTest>

#include <csignal>

// The native window calls, against real windows of another X client.
class tst_Platform : public QObject
{
    Q_OBJECT

public:
    // Ways a handle can name (or fail to name) a window.
    enum Handle {
        // The first six are live windows that differ in depth and in which windows of their chain
        // are mapped.
        MappedTopLevel,
        UnmappedTopLevel,
        MappedChild,
        ChildOfUnmapped,
        GrandchildOfUnmapped,
        UnmappedChildOfMapped,
        Destroyed,
        ChildOfDestroyed,
        Zero,
        UnusedId,
        Pixmap,
        Root,
        // A live window's id with bit 32 set on top, so a call that merely cuts the handle to an X
        // id would find a window and wrongly succeed.
        WiderThan32Bits,
        AllOnes
    };
    // Registers the enum with Qt's meta-object system, which lets QTest columns hold a Handle and
    // gives watchWindowFailure_data() its row names.
    Q_ENUM(Handle)

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void isWindowVisible_data();
    void isWindowVisible();
    void isWindowVisibleFollowsTheWindow();

    void clientRect_data();
    void clientRect();
    void clientRectFollowsResize();
    void clientRectFailure_data();
    void clientRectFailure();

    void setParent_data();
    void setParent();
    void setParentFailure_data();
    void setParentFailure();
    void setParentIntoOwnDescendant();

    void screenSaverRunningFlag();

    void watchWindow();
    void watchWindowFailure_data();
    void watchWindowFailure();
    void watchEndsWithItsContext();
    void rootWindow();
    void quitOnTerminationSignals_data();
    void quitOnTerminationSignals();

private:
    // Needs x, so it may be called only between init() and cleanup().
    HWND make(Handle kind);

    QScopedPointer<XcbClient> x;
};

void tst_Platform::initTestCase()
{
    // When this check fails QtTest runs none of the test functions, so a missing display is
    // reported once.
    QVERIFY2(XcbClient().isConnected(), "needs an X display");
}

void tst_Platform::init()
{
    // QtTest calls init() before each data row and cleanup() after it, so each row starts with a
    // client of its own.
    x.reset(new XcbClient);
}

void tst_Platform::cleanup()
{
    x.reset();
}

// Kinds that are windows come from the chain table. The others, which name no window or one that
// was not made here, fall through to the switch.
HWND tst_Platform::make(Handle kind)
{
    // Windows from a top-level down to the handle's own, each mapped ('m') or not ('u'), and
    // whether the top-level is destroyed at the end.
    struct Chain
    {
        Handle kind;
        const char *mapped;
        bool destroyed;
    };
    static const Chain chains[] = {
        {MappedTopLevel, "m", false},
        {UnmappedTopLevel, "u", false},
        {MappedChild, "mm", false},
        {ChildOfUnmapped, "um", false},
        {GrandchildOfUnmapped, "umm", false},
        {UnmappedChildOfMapped, "mu", false},
        {Destroyed, "m", true},
        {ChildOfDestroyed, "mm", true},
        {WiderThan32Bits, "m", false},
    };
    for (const Chain &chain : chains) {
        if (chain.kind != kind)
            continue;
        // One character stands for one window: "umm" has depth 3 and gives an unmapped top-level,
        // a mapped child and a mapped grandchild, whose id is the one returned.
        const int depth = int(qstrlen(chain.mapped));
        QList<quint32> windows;
        quint32 parent = x->root();
        for (int i = 0; i < depth; ++i) {
            // The test for i == 0 comes first, so in a chain of one window the top-level size
            // wins: "m" gives 100x80, not 50x40.
            const QRect geometry = i == 0           ? QRect(10, 10, 100, 80)
                                   : i == depth - 1 ? QRect(5, 5, 50, 40)
                                                    : QRect(5, 5, 60, 50);
            // Each new window becomes the parent of the next one.
            windows << (parent = x->createWindow(parent, geometry));
        }
        // Maps from the innermost window outwards, so a fully mapped chain becomes viewable at
        // once when its top-level is mapped last.
        for (int i = depth - 1; i >= 0; --i) {
            if (chain.mapped[i] == 'm')
                x->map(windows[i]);
        }
        // X destroys subwindows along with their parent, so for ChildOfDestroyed the last id is
        // gone too although only the first is destroyed here.
        if (chain.destroyed)
            x->destroy(windows.first());
        // Cut to 32 bits this is a live, mapped window.
        if (kind == WiderThan32Bits)
            return (quintptr(1) << 32) | windows.last();
        return windows.last();
    }
    switch (kind) {
    case Zero:
        return 0;
    case UnusedId:
        return x->unusedId();
    case Pixmap:
        return x->createPixmap(QSize(100, 80));
    case Root:
        return x->root();
    // Fits in 32 bits, so it cannot be refused for its width as WiderThan32Bits can.
    case AllOnes:
        return 0xffffffffu;
    default:
        return 0;
    }
}

// Visible means viewable: the window and its ancestors must all be mapped. A handle that names no
// window has to give a plain false.
void tst_Platform::isWindowVisible_data()
{
    QTest::addColumn<Handle>("handle");
    QTest::addColumn<bool>("visible");

    QTest::newRow("mapped top-level") << MappedTopLevel << true;
    QTest::newRow("mapped child of a mapped window") << MappedChild << true;
    QTest::newRow("root") << Root << true;
    QTest::newRow("unmapped top-level") << UnmappedTopLevel << false;
    QTest::newRow("mapped child of an unmapped window") << ChildOfUnmapped << false;
    QTest::newRow("grandchild of an unmapped window") << GrandchildOfUnmapped << false;
    QTest::newRow("unmapped child of a mapped window") << UnmappedChildOfMapped << false;
    QTest::newRow("destroyed") << Destroyed << false;
    QTest::newRow("child of a destroyed window") << ChildOfDestroyed << false;
    QTest::newRow("0") << Zero << false;
    QTest::newRow("id that names nothing") << UnusedId << false;
    QTest::newRow("pixmap") << Pixmap << false;
    QTest::newRow("wider than 32 bits") << WiderThan32Bits << false;
    QTest::newRow("all ones") << AllOnes << false;
}

void tst_Platform::isWindowVisible()
{
    QFETCH(Handle, handle);
    QFETCH(bool, visible);
    // The window is made here and not in the data function, because QtTest runs that one before
    // init(), when there is no client yet.
    QCOMPARE(Platform::isWindowVisible(make(handle)), visible);
}

void tst_Platform::isWindowVisibleFollowsTheWindow()
{
    const quint32 parent = x->createWindow(x->root(), QRect(10, 10, 100, 80));
    const quint32 w = x->createWindow(parent, QRect(0, 0, 50, 40));
    // The child is mapped while its parent is not, so it has its own mapped state but cannot be
    // seen.
    x->map(w);
    QVERIFY(!Platform::isWindowVisible(w));
    x->map(parent);
    QVERIFY(Platform::isWindowVisible(w));
    x->unmap(w);
    QVERIFY(!Platform::isWindowVisible(w));
    x->map(w);
    QVERIFY(Platform::isWindowVisible(w));
    // Unmapping the parent leaves the child's own state alone, so mapping the parent again is
    // enough to bring the child back.
    x->unmap(parent);
    QVERIFY(!Platform::isWindowVisible(w));
    x->map(parent);
    QVERIFY(Platform::isWindowVisible(w));
    x->destroy(w);
    QVERIFY(!Platform::isWindowVisible(w));
    QVERIFY(Platform::isWindowVisible(parent));
}

// X keeps a border outside a window's width and height, so the 640x480 window with a border of 7
// must still report 640x480.
void tst_Platform::clientRect_data()
{
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<int>("border");
    QTest::addColumn<bool>("mapped");

    QTest::newRow("320x200") << QRect(40, 30, 320, 200) << 0 << true;
    QTest::newRow("1x1") << QRect(0, 0, 1, 1) << 0 << true;
    QTest::newRow("border outside the client area") << QRect(7, 9, 640, 480) << 7 << true;
    QTest::newRow("unmapped") << QRect(100, 100, 152, 112) << 0 << false;
}

void tst_Platform::clientRect()
{
    QFETCH(QRect, geometry);
    QFETCH(int, border);
    QFETCH(bool, mapped);

    const quint32 w = x->createWindow(x->root(), geometry, border);
    if (mapped)
        x->map(w);
    // Filled with other values first, so a call that returned true without writing the rectangle
    // would fail the comparison.
    QRect rect(1, 2, 3, 4);
    QVERIFY(Platform::clientRect(w, &rect));
    // The position drops out: a window at 40,30 of size 320x200 must give 0,0 and 320x200.
    QCOMPARE(rect, QRect(QPoint(0, 0), geometry.size()));
}

void tst_Platform::clientRectFollowsResize()
{
    const quint32 w = x->createWindow(x->root(), QRect(0, 0, 200, 100));
    x->map(w);
    x->resize(w, QSize(333, 222));
    QRect rect;
    QVERIFY(Platform::clientRect(w, &rect));
    QCOMPARE(rect, QRect(0, 0, 333, 222));
}

void tst_Platform::clientRectFailure_data()
{
    QTest::addColumn<Handle>("handle");

    QTest::newRow("destroyed") << Destroyed;
    QTest::newRow("0") << Zero;
    QTest::newRow("id that names nothing") << UnusedId;
    QTest::newRow("pixmap") << Pixmap;
    QTest::newRow("wider than 32 bits") << WiderThan32Bits;
    QTest::newRow("all ones") << AllOnes;
}

void tst_Platform::clientRectFailure()
{
    QFETCH(Handle, handle);
    QRect rect(1, 2, 3, 4);
    QVERIFY(!Platform::clientRect(make(handle), &rect));
    // The rectangle started with a size of 3x4, so it is null only if the failed call cleared it.
    QVERIFY(rect.isNull());
}

void tst_Platform::setParent_data()
{
    QTest::addColumn<bool>("hostMapped");
    QTest::addColumn<bool>("hostIsChild");

    QTest::newRow("mapped top-level host") << true << false;
    QTest::newRow("unmapped top-level host") << false << false;
    QTest::newRow("host inside another window") << true << true;
}

void tst_Platform::setParent()
{
    QFETCH(bool, hostMapped);
    QFETCH(bool, hostIsChild);

    // Made in each row, but it is the host's parent only in the row where hostIsChild is true.
    const quint32 outer = x->createWindow(x->root(), QRect(300, 200, 500, 400));
    x->map(outer);
    const quint32 host = x->createWindow(hostIsChild ? outer : x->root(), QRect(20, 30, 320, 240));
    if (hostMapped)
        x->map(host);
    const quint32 child = x->createWindow(x->root(), QRect(50, 60, 120, 90));
    x->map(child);

    QVERIFY(Platform::setParent(child, host));
    QCOMPARE(x->parentOf(child), host);
    QCOMPARE(x->childrenOf(host), QList<quint32>() << child);
    // The child was made at 50,60; it must land in the host's corner and keep its 120x90 size.
    QCOMPARE(x->geometryOf(child), QRect(0, 0, 120, 90));
    // The child itself is mapped, and so is outer, which leaves the host's state to decide whether
    // it can be seen.
    QCOMPARE(x->isViewable(child), hostMapped);
}

void tst_Platform::setParentFailure_data()
{
    QTest::addColumn<Handle>("child");
    QTest::addColumn<Handle>("host");

    QTest::newRow("host destroyed") << MappedTopLevel << Destroyed;
    QTest::newRow("host 0") << MappedTopLevel << Zero;
    QTest::newRow("host names nothing") << MappedTopLevel << UnusedId;
    QTest::newRow("host a pixmap") << MappedTopLevel << Pixmap;
    QTest::newRow("host wider than 32 bits") << MappedTopLevel << WiderThan32Bits;
    QTest::newRow("host all ones") << MappedTopLevel << AllOnes;
    QTest::newRow("child destroyed") << Destroyed << MappedTopLevel;
    QTest::newRow("child 0") << Zero << MappedTopLevel;
    QTest::newRow("child names nothing") << UnusedId << MappedTopLevel;
    QTest::newRow("child wider than 32 bits") << WiderThan32Bits << MappedTopLevel;
}

void tst_Platform::setParentFailure()
{
    QFETCH(Handle, child);
    QFETCH(Handle, host);

    const HWND childHandle = make(child);
    const HWND hostHandle = make(host);
    QVERIFY(!Platform::setParent(WId(childHandle), hostHandle));
    // Nothing changed: a live window that the child's low 32 bits name stays where it was.
    const quint32 named = quint32(childHandle);
    // Where parentOf() gives 0 there is no parent to compare. The wide child is covered through
    // its cut id, which names a live top-level still expected under the root.
    if (x->parentOf(named))
        QCOMPARE(x->parentOf(named), x->root());

    // The error was ours to see; the layer goes on working afterwards.
    const quint32 goodHost = x->createWindow(x->root(), QRect(0, 0, 64, 48));
    const quint32 goodChild = x->createWindow(x->root(), QRect(80, 0, 32, 24));
    QVERIFY(Platform::setParent(goodChild, goodHost));
    QCOMPARE(x->parentOf(goodChild), goodHost);
}

// X refuses to put a window under itself or its own descendant, since the tree would become a
// loop. The call must report that and leave both parent links as they were.
void tst_Platform::setParentIntoOwnDescendant()
{
    const quint32 top = x->createWindow(x->root(), QRect(0, 0, 200, 100));
    const quint32 inner = x->createWindow(top, QRect(10, 10, 50, 40));
    QVERIFY(!Platform::setParent(top, inner));
    QCOMPARE(x->parentOf(top), x->root());
    QCOMPARE(x->parentOf(inner), top);
    QVERIFY(!Platform::setParent(top, top));
    QCOMPARE(x->parentOf(top), x->root());
}

void tst_Platform::screenSaverRunningFlag()
{
    // Relies on the flag being off at the start; the last call switches it off again.
    QVERIFY(!Platform::screenSaverRunning());
    Platform::setScreenSaverRunning(true);
    QVERIFY(Platform::screenSaverRunning());
    Platform::setScreenSaverRunning(false);
    QVERIFY(!Platform::screenSaverRunning());
}

void tst_Platform::watchWindow()
{
    const HWND host = make(MappedTopLevel);
    QObject context;
    QList<QSize> sizes;
    bool destroyed = false;
    QVERIFY(Platform::watchWindow(
        host, &context, [&](const QSize &size) { sizes << size; }, [&] { destroyed = true; }));

    // Every new size, in device pixels, in the order the window took them.
    x->resize(quint32(host), QSize(300, 200));
    // The resize comes from another client, so word of it reaches the watch later. QTRY_COMPARE
    // runs the event loop while it waits.
    QTRY_COMPARE(sizes, QList<QSize>{QSize(300, 200)});
    // Repeating the current size must add no entry: three resizes, two sizes in the list.
    x->resize(quint32(host), QSize(300, 200));
    x->resize(quint32(host), QSize(50, 40));
    QTRY_COMPARE(sizes, (QList<QSize>{QSize(300, 200), QSize(50, 40)}));
    QVERIFY(!destroyed);

    x->destroy(quint32(host));
    QTRY_VERIFY(destroyed);
}

void tst_Platform::watchWindowFailure_data()
{
    QTest::addColumn<int>("kind");
    // The column is an int, so the enum's key serves as the row name to show which handle failed.
    for (Handle kind : {Destroyed, Zero, UnusedId, Pixmap, WiderThan32Bits, AllOnes})
        QTest::newRow(QMetaEnum::fromType<Handle>().valueToKey(kind)) << int(kind);
}

void tst_Platform::watchWindowFailure()
{
    QFETCH(int, kind);
    QObject context;
    bool called = false;
    QVERIFY(!Platform::watchWindow(
        make(Handle(kind)), &context, [&](const QSize &) { called = true; }, [&] { called = true; }));
    // Lets events already queued be delivered, so a watch left behind by the refused call could
    // show itself before the flag is read.
    QCoreApplication::processEvents();
    QVERIFY(!called);
}

void tst_Platform::watchEndsWithItsContext()
{
    const HWND host = make(MappedTopLevel);
    int heardByGone = 0;
    QScopedPointer<QObject> gone(new QObject);
    QVERIFY(Platform::watchWindow(
        host, gone.data(), [&](const QSize &) { ++heardByGone; }, [&] { ++heardByGone; }));
    // Deleting the context must end the watch, though the window lives on.
    gone.reset();

    // A second watch on the same window hears what the first one would have.
    QObject context;
    QList<QSize> sizes;
    bool destroyed = false;
    QVERIFY(Platform::watchWindow(
        host, &context, [&](const QSize &size) { sizes << size; }, [&] { destroyed = true; }));
    x->resize(quint32(host), QSize(120, 90));
    QTRY_COMPARE(sizes, QList<QSize>{QSize(120, 90)});
    x->destroy(quint32(host));
    QTRY_VERIFY(destroyed);
    // Counted last, after the second watch has heard both the resize and the destruction, so the
    // first one had its chance to hear them too.
    QCOMPARE(heardByGone, 0);
}

void tst_Platform::rootWindow()
{
    QCOMPARE(quint32(Platform::rootWindow()), x->root());
    QRect rect;
    QVERIFY(Platform::clientRect(Platform::rootWindow(), &rect));
    QCOMPARE(rect, QRect(QPoint(0, 0), x->geometryOf(x->root()).size()));
}

void tst_Platform::quitOnTerminationSignals_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void tst_Platform::quitOnTerminationSignals()
{
    QFETCH(int, signal);
    // Must be in place before the signal is raised, whose default action would end the test
    // process. It runs once per row in one process, so repeated calls have to succeed.
    QVERIFY(Platform::quitOnTerminationSignals());
    // Raised from inside the event loop, which then ends as quit() ends it: with 0.
    QTimer::singleShot(0, [signal] { std::raise(signal); });
    // If the signal does not end the loop, this ends it after ten seconds with 1, so the row fails
    // instead of hanging.
    QTimer fallback;
    QObject::connect(&fallback, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    fallback.start(10000);
    QCOMPARE(QCoreApplication::exec(), 0);
}

// Creates a QCoreApplication, which the event loop and timers need, without a GUI. The moc output
// is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_Platform)
#include "tst_platform.moc"
