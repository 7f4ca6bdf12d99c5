#include "FramePace.h"
#include "Platform.h"
#include "Qt2.h"
#include "XcbClient.h"

#include <QDeadlineTimer>
#include <QTimer>
#include <QtTest>

// The preview window inside a host window that another X client owns.
class tst_Qt2 : public QObject
{
    Q_OBJECT

public:
private slots:
    void init();
    void cleanup();

    void framelessTopLevel();
    void coversTheHostsClientArea_data();
    void coversTheHostsClientArea();
    void watchesOnceASecond();
    void keepsAnimatingWhileTheHostIsVisible();
    void atMostFortyFramesASecond();
    void closesWhenTheHostIsGone_data();
    void closesWhenTheHostIsGone();
    void keepsTheFirstSize_data();
    void keepsTheFirstSize();
    void handleThatNamesNoWindow_data();
    void handleThatNamesNoWindow();
    void hostThatTakesNoDrawing();
    void leavesTheSystemAndCursorAlone();

private:
    // A mapped top-level host of `size` at (100, 100), inside `outer` when asked for.
    quint32 makeHost(const QSize &size, bool nested = false, int border = 0);
    // Shows a preview for `host` and waits until the server has it inside the host; false
    // when it never shows.
    bool startPreview(HWND host);
    // Shows a preview for a host it cannot live in: it must close at the first tick without
    // ever having been on the screen. Empty when it did, else what it did instead.
    QString expectClosedUnseen(HWND host);
    // The preview's watch of its host, whose ticks the test counts in `ticks`.
    QTimer *watch();
    // False when the preview has no such watch.
    bool countTicks();

    QScopedPointer<XcbClient> x;
    QScopedPointer<Qt2> preview;
    quint32 outer = 0;
    int ticks = 0;
};

void tst_Qt2::init()
{
    x.reset(new XcbClient);
    QVERIFY2(x->isConnected(), "needs an X display");
    outer = 0;
    ticks = 0;
}

void tst_Qt2::cleanup()
{
    preview.reset();
    // Qt sends its own teardown later; the host must still be there to take it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QGuiApplication::sync();
    x.reset();
}

quint32 tst_Qt2::makeHost(const QSize &size, bool nested, int border)
{
    quint32 parent = x->root();
    if (nested) {
        outer = x->createWindow(x->root(), QRect(QPoint(80, 80), size + QSize(100, 100)));
        x->map(outer);
        parent = outer;
    }
    const quint32 host = x->createWindow(parent, QRect(QPoint(20, 20), size), border);
    x->map(host);
    return host;
}

QTimer *tst_Qt2::watch()
{
    QList<QTimer *> watches;
    for (QTimer *timer : preview->findChildren<QTimer *>()) {
        if (timer->interval() == Qt2::hostCheckInterval)
            watches << timer;
    }
    return watches.size() == 1 ? watches.first() : nullptr;
}

bool tst_Qt2::countTicks()
{
    QTimer *timer = watch();
    if (!timer)
        return false;
    // Connected after the preview's own check, so a counted tick has been acted on.
    connect(timer, &QTimer::timeout, this, [this] { ++ticks; });
    return true;
}

bool tst_Qt2::startPreview(HWND host)
{
    preview.reset(new Qt2(host));
    if (!countTicks())
        return false;
    preview->show();
    return QTest::qWaitForWindowExposed(preview.data());
}

QString tst_Qt2::expectClosedUnseen(HWND host)
{
    preview.reset(new Qt2(host));
    if (!countTicks())
        return QStringLiteral("no watch of its host");
    preview->show();
    if (!preview->isVisible())
        return QStringLiteral("not shown at all");
    const quint32 own = quint32(preview->winId());
    QDeadlineTimer deadline(20000);
    while (preview->isVisible() && !deadline.hasExpired()) {
        if (x->isViewable(own))
            return QStringLiteral("seen on the screen");
        QTest::qWait(50);
    }
    if (preview->isVisible())
        return QStringLiteral("still open");
    return ticks == 1 ? QString()
                      : QString("closed after %1 looks at its host, not at the first").arg(ticks);
}

void tst_Qt2::framelessTopLevel()
{
    const HWND none = 0;
    Qt2 window(none);
    QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(window.isWindow());
    QVERIFY(!window.parentWidget());
}

void tst_Qt2::coversTheHostsClientArea_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("nested");
    QTest::addColumn<int>("border");

    QTest::newRow("top-level host") << QSize(320, 240) << false << 0;
    QTest::newRow("host inside another window") << QSize(152, 112) << true << 0;
    QTest::newRow("host with a border") << QSize(400, 300) << false << 6;
}

void tst_Qt2::coversTheHostsClientArea()
{
    QFETCH(QSize, size);
    QFETCH(bool, nested);
    QFETCH(int, border);

    const quint32 host = makeHost(size, nested, border);
    QVERIFY(startPreview(host));
    const quint32 own = quint32(preview->winId());

    QCOMPARE(x->parentOf(own), host);
    QCOMPARE(x->childrenOf(host), QList<quint32>() << own);
    QCOMPARE(preview->size(), size);
    QCOMPARE(x->geometryOf(own), QRect(QPoint(0, 0), size));
    QVERIFY(x->isViewable(own));
    // Qt learns of the new parent only through the server's notices; whatever it makes of
    // them must not move the preview out of the corner. Two round trips: the first brings Qt
    // every notice, the second sees its answers done.
    QGuiApplication::sync();
    QGuiApplication::sync();
    QCOMPARE(x->geometryOf(own), QRect(QPoint(0, 0), size));
    QCOMPARE(x->parentOf(own), host);
}

void tst_Qt2::watchesOnceASecond()
{
    const quint32 host = makeHost(QSize(200, 150));
    preview.reset(new Qt2(host));
    QTimer *timer = watch();
    QVERIFY(timer);
    QCOMPARE(timer->interval(), 1000);
    QVERIFY(timer->isActive());
    QVERIFY(!timer->isSingleShot());
}

void tst_Qt2::keepsAnimatingWhileTheHostIsVisible()
{
    const quint32 host = makeHost(QSize(320, 240));
    // The host alone, in its own background colour.
    const QByteArray empty = x->grab(host);
    QVERIFY(!empty.isEmpty());
    QVERIFY(startPreview(host));
    QTRY_VERIFY(x->grab(host) != empty);
    const QByteArray first = x->grab(host);
    QTRY_VERIFY(x->grab(host) != first);

    // Two looks at the visible host leave it open.
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 2, 20000);
    QVERIFY(preview->isVisible());
    const QByteArray later = x->grab(host);
    QTRY_VERIFY(x->grab(host) != later);
}

void tst_Qt2::atMostFortyFramesASecond()
{
    // A host of a settings dialog's size, where frames come cheap: the view's own timer is
    // all that holds them.
    const quint32 host = makeHost(QSize(200, 150));
    QVERIFY(startPreview(host));
    FramePace pace(preview.data());
    QVERIFY(pace.waitForFrames(3));
    const QString over = pace.overCap(FramePace::sceneInterval, 2000);
    QVERIFY2(over.isEmpty(), qPrintable(over));
    QVERIFY(preview->isVisible());
}

void tst_Qt2::closesWhenTheHostIsGone_data()
{
    XcbClient::addHostLossRows();
}

void tst_Qt2::closesWhenTheHostIsGone()
{
    QFETCH(int, loss);
    const quint32 host = makeHost(QSize(240, 180), true);
    QVERIFY(startPreview(host));
    // Past the first tick: a visible host keeps it open.
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 1, 20000);
    QVERIFY(preview->isVisible());

    const int ticksBefore = ticks;
    x->loseHost(host, outer, loss);
    QTRY_VERIFY_WITH_TIMEOUT(!preview->isVisible(), 20000);
    // Closed at the next look at the host, if not before.
    QVERIFY2(ticks - ticksBefore <= 1, qPrintable(QString("%1 ticks").arg(ticks - ticksBefore)));
}

void tst_Qt2::keepsTheFirstSize_data()
{
    QTest::addColumn<QSize>("later");
    QTest::newRow("host grows") << QSize(500, 400);
    QTest::newRow("host shrinks") << QSize(100, 80);
}

void tst_Qt2::keepsTheFirstSize()
{
    QFETCH(QSize, later);
    const QSize first(300, 200);
    const quint32 host = makeHost(first);
    QVERIFY(startPreview(host));
    const quint32 own = quint32(preview->winId());

    const int ticksBefore = ticks;
    x->resize(host, later);
    // Across a tick of the watch.
    QTRY_VERIFY_WITH_TIMEOUT(ticks > ticksBefore, 20000);
    QVERIFY(preview->isVisible());
    QCOMPARE(preview->size(), first);
    QCOMPARE(x->geometryOf(own), QRect(QPoint(0, 0), first));
    QCOMPARE(x->parentOf(own), host);
}

void tst_Qt2::handleThatNamesNoWindow_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("0") << 0;
    QTest::newRow("id that names nothing") << 1;
    QTest::newRow("destroyed window") << 2;
    QTest::newRow("all ones") << 3;
}

void tst_Qt2::handleThatNamesNoWindow()
{
    QFETCH(int, kind);
    HWND handle = 0;
    if (kind == 1)
        handle = x->unusedId();
    if (kind == 2) {
        handle = makeHost(QSize(200, 100));
        x->destroy(quint32(handle));
    }
    if (kind == 3)
        handle = 0xffffffffu;

    const QString problem = expectClosedUnseen(handle);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(preview->size(), preview->sizeHint());
}

void tst_Qt2::hostThatTakesNoDrawing()
{
    const quint32 host = x->createInputOnlyWindow(x->root(), QRect(100, 100, 320, 240));
    x->map(host);
    QVERIFY(Platform::isWindowVisible(host));
    const QString problem = expectClosedUnseen(host);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(x->childrenOf(host).isEmpty());
}

void tst_Qt2::leavesTheSystemAndCursorAlone()
{
    const quint32 host = makeHost(QSize(200, 150));
    QVERIFY(startPreview(host));
    QVERIFY(!Platform::screenSaverRunning());
    QVERIFY(!preview->testAttribute(Qt::WA_SetCursor));
    QVERIFY(!preview->hasMouseTracking());
}

QTEST_MAIN(tst_Qt2)
#include "tst_qt2.moc"
