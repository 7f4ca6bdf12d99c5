#include "FramePace.h"
#include "Platform.h"
#include "Qt1.h"
#include "XdoTool.h"

#include <QtTest>
#include <QEventLoop>
#include <QTimer>

class tst_Qt1 : public QObject
{
    Q_OBJECT

private slots:
    // First: once quit() has been called without a running loop, later nested loops return at once.
    void closeQuitsEventLoop();
    void pointerHiddenAndTracked();
    void movesAbsorbedThenClose();
    void inputThatCloses_data();
    void inputThatCloses();
    void inputThatDoesNotClose_data();
    void inputThatDoesNotClose();
    void runningFlagPerWindow();
    void atMostFortyFramesASecond();
};

namespace {

// False when the window never showed.
bool showWindow(Qt1 &w)
{
    w.setGeometry(100, 100, 160, 120);
    w.show();
    const bool exposed = QTest::qWaitForWindowExposed(&w);
    QCoreApplication::processEvents();
    return exposed;
}

enum Input {
    KeyPress,
    LeftClick,
    RightClick,
    MiddleClick,
    DoubleClick,
    KeyRelease,
    MouseRelease,
    Wheel
};

// Counts the events of one type that reach a widget, before the widget itself sees them.
class EventCount : public QObject
{
public:
    EventCount(QWidget *widget, QEvent::Type type)
        : type(type)
    {
        widget->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == type)
            ++count;
        return false;
    }

private:
    QEvent::Type type;
};

// False when the input could not be sent.
bool send(Qt1 &w, Input input)
{
    QWindow *win = w.windowHandle();
    const QPoint at(40, 30);
    switch (input) {
    case KeyPress:
        QTest::keyPress(win, Qt::Key_Space);
        break;
    case LeftClick:
        QTest::mousePress(win, Qt::LeftButton, Qt::NoModifier, at);
        break;
    case RightClick:
        QTest::mousePress(win, Qt::RightButton, Qt::NoModifier, at);
        break;
    case MiddleClick:
        QTest::mousePress(win, Qt::MiddleButton, Qt::NoModifier, at);
        break;
    case DoubleClick:
        QTest::mouseDClick(win, Qt::LeftButton, Qt::NoModifier, at);
        break;
    case KeyRelease:
        QTest::keyRelease(win, Qt::Key_Space);
        break;
    case MouseRelease:
        QTest::mouseRelease(win, Qt::LeftButton, Qt::NoModifier, at);
        break;
    case Wheel:
        // A real wheel turn through the X server (buttons 4 and 5) wherever the pointer is.
        if (!XdoTool::run({"click", "4", "click", "5"}))
            return false;
        break;
    }
    QCoreApplication::processEvents();
    return true;
}

} // namespace

void tst_Qt1::pointerHiddenAndTracked()
{
    Qt1 w;
    QCOMPARE(w.cursor().shape(), Qt::BlankCursor);
    QVERIFY(w.hasMouseTracking());
}

void tst_Qt1::movesAbsorbedThenClose()
{
    Qt1 w;
    QVERIFY(showWindow(w));
    QWindow *win = w.windowHandle();
    for (int i = 0; i < 11; ++i) {
        QTest::mouseMove(win, QPoint(10 + i, 10 + i));
        QCoreApplication::processEvents();
        QVERIFY2(w.isVisible(), qPrintable(QString("closed after %1 moves").arg(i + 1)));
    }
    QTest::mouseMove(win, QPoint(50, 50));
    QCoreApplication::processEvents();
    QVERIFY(!w.isVisible());
}

void tst_Qt1::inputThatCloses_data()
{
    QTest::addColumn<int>("input");
    QTest::newRow("key press") << int(KeyPress);
    QTest::newRow("left click") << int(LeftClick);
    QTest::newRow("right click") << int(RightClick);
    QTest::newRow("middle click") << int(MiddleClick);
    QTest::newRow("double click") << int(DoubleClick);
}

void tst_Qt1::inputThatCloses()
{
    QFETCH(int, input);
    Qt1 w;
    QVERIFY(showWindow(w));
    QVERIFY(Platform::screenSaverRunning());
    QVERIFY(send(w, Input(input)));
    QVERIFY(!w.isVisible());
    QVERIFY(!Platform::screenSaverRunning());
}

void tst_Qt1::inputThatDoesNotClose_data()
{
    QTest::addColumn<int>("input");
    QTest::newRow("key release") << int(KeyRelease);
    QTest::newRow("mouse release") << int(MouseRelease);
    QTest::newRow("wheel") << int(Wheel);
}

void tst_Qt1::inputThatDoesNotClose()
{
    QFETCH(int, input);
    Qt1 w;
    QVERIFY(showWindow(w));
    EventCount wheels(&w, QEvent::Wheel);
    if (input == Wheel) {
        EventCount entered(&w, QEvent::Enter);
        const QPoint global = w.mapToGlobal(QPoint(40, 30));
        QVERIFY(XdoTool::run({"mousemove", QString::number(global.x()), QString::number(global.y())}));
        // The wheel goes wherever the pointer is: it must be over the window first.
        QTRY_VERIFY_WITH_TIMEOUT(entered.count > 0, 20000);
        QVERIFY(w.isVisible()); // entering counts as a move or two, far from twelve
    }
    for (int i = 0; i < 5; ++i)
        QVERIFY(send(w, Input(input)));
    if (input == Wheel) {
        // Each turn up and down is two wheel events; every one must have reached the window.
        QTRY_COMPARE_WITH_TIMEOUT(wheels.count, 10, 20000);
    }
    QVERIFY(w.isVisible());
    QVERIFY(Platform::screenSaverRunning());
}

void tst_Qt1::runningFlagPerWindow()
{
    Platform::setScreenSaverRunning(false);
    QScopedPointer<Qt1> first(new Qt1);
    QVERIFY(Platform::screenSaverRunning());
    Platform::setScreenSaverRunning(false);
    QScopedPointer<Qt1> second(new Qt1);
    QVERIFY(Platform::screenSaverRunning()); // every window says so when it is built

    QVERIFY(showWindow(*first));
    QVERIFY(showWindow(*second));
    QVERIFY(send(*second, LeftClick));
    QVERIFY(!Platform::screenSaverRunning());
    QVERIFY(first->isVisible()); // the other screen's window stays until it is deleted

    // Deleting sends no close: the flag is not touched again.
    Platform::setScreenSaverRunning(true);
    first.reset();
    second.reset();
    QVERIFY(Platform::screenSaverRunning());
    Platform::setScreenSaverRunning(false);
}

void tst_Qt1::closeQuitsEventLoop()
{
    Qt1 w;
    QVERIFY(showWindow(w));
    QEventLoop loop;
    QTimer::singleShot(100, &w, [&w] { send(w, KeyPress); });
    QTimer::singleShot(20000, &loop, [&loop] { loop.exit(99); });
    QCOMPARE(loop.exec(), 0);
    QVERIFY(!w.isVisible());
}

void tst_Qt1::atMostFortyFramesASecond()
{
    // A small window, where frames come cheap: the view's own timer is all that holds them.
    Qt1 w;
    FramePace pace(&w);
    QVERIFY(showWindow(w));
    QVERIFY(pace.waitForFrames(3));
    const QString over = pace.overCap(FramePace::sceneInterval, 2000);
    QVERIFY2(over.isEmpty(), qPrintable(over));
}

QTEST_MAIN(tst_Qt1)
#include "tst_qt1.moc"
