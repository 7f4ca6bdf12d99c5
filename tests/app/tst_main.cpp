// The real program in child processes: full-screen mode on one screen, on two screens, and
// under a window manager; real input through the X server ends it.
#include "XServer.h"

#include <QtTest>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QScopedPointer>
#include <QScreen>

class tst_Main : public QObject
{
    Q_OBJECT

private slots:
    void fullScreen_data();
    void fullScreen();
    void twoScreens_data();
    void twoScreens();
    void underWindowManager();
};

namespace {

enum Ending { Click, Key, Movement };

void endBy(const QString &display, Ending ending, const QPoint &at)
{
    const QString x = QString::number(at.x());
    const QString y = QString::number(at.y());
    switch (ending) {
    case Click:
        xdotool(display, {"mousemove", x, y, "click", "1"});
        break;
    case Key:
        xdotool(display, {"mousemove", x, y, "key", "space"});
        break;
    case Movement: {
        QStringList steps;
        for (int i = 0; i < 30; ++i)
            steps << "mousemove" << QString::number(at.x() + 7 * i) << y << "sleep" << "0.03";
        xdotool(display, steps);
        break;
    }
    }
}

struct Saver
{
    QProcess process;
    void start(const QString &display, const QStringList &arguments)
    {
        process.setProcessEnvironment(displayEnvironment(display));
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(VANTREL_EXECUTABLE, arguments);
    }
    ~Saver()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
};

} // namespace

void tst_Main::fullScreen_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("ending");
    QTest::newRow("/s, click") << QStringList{"/s"} << int(Click);
    QTest::newRow("/S, key") << QStringList{"/S"} << int(Key);
    QTest::newRow("/s extra, movement") << QStringList{"/s", "extra"} << int(Movement);
}

void tst_Main::fullScreen()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, ending);
    // The display the tests run on: no window manager, one 1920x1080 screen.
    const QString display = qEnvironmentVariable("DISPLAY");
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    Saver saver;
    saver.start(display, arguments);
    QVERIFY(saver.process.waitForStarted());
    const QString expected = QString("%1x%2+0+0").arg(screen.width()).arg(screen.height());
    QCOMPARE(waitForWindows(display, saver.process.processId(), {expected}), QStringList{expected});
    QTest::qWait(500); // a few frames
    QCOMPARE(saver.process.state(), QProcess::Running);

    endBy(display, Ending(ending), screen.center());
    QVERIFY(saver.process.waitForFinished(10000));
    QCOMPARE(saver.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(saver.process.exitCode(), 0);
}

void tst_Main::twoScreens_data()
{
    QTest::addColumn<QPoint>("clickAt");
    QTest::newRow("click on screen 0") << QPoint(400, 300);
    QTest::newRow("click on screen 1") << QPoint(1000, 200);
}

void tst_Main::twoScreens()
{
    QFETCH(QPoint, clickAt);
    // Xephyr with two Xinerama heads, inside the test display: Qt sees two screens side by side.
    XServer x;
    QVERIFY(x.start({"Xephyr", "+xinerama", "-extension", "RANDR", "-screen", "800x600", "-screen", "640x480"},
                    qEnvironmentVariable("DISPLAY")));
    Saver saver;
    saver.start(x.name, {"/s"});
    QVERIFY(saver.process.waitForStarted());
    const QStringList screens{"640x480+800+0", "800x600+0+0"};
    QCOMPARE(waitForWindows(x.name, saver.process.processId(), screens), screens);
    endBy(x.name, Click, clickAt);
    QVERIFY(saver.process.waitForFinished(10000));
    QCOMPARE(saver.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(saver.process.exitCode(), 0);
}

void tst_Main::underWindowManager()
{
    XServer x;
    QVERIFY(x.start({"Xvfb", "-screen", "0", "1280x800x24"}));
    QVERIFY(x.startWindowManager());
    Saver saver;
    saver.start(x.name, {"/s"});
    QVERIFY(saver.process.waitForStarted());
    QCOMPARE(waitForWindows(x.name, saver.process.processId(), {"1280x800+0+0"}), QStringList{"1280x800+0+0"});
    endBy(x.name, Key, QPoint(640, 400));
    QVERIFY(saver.process.waitForFinished(10000));
    QCOMPARE(saver.process.exitCode(), 0);
}

QTEST_MAIN(tst_Main)
#include "tst_main.moc"
