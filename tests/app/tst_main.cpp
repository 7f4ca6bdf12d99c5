// The real program in child processes: full-screen mode on one screen, on two screens, and
// under a window manager; real input through the X server ends it.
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

// An X server (and optionally a window manager) of the test's own.
class XServer
{
public:
    ~XServer()
    {
        // Terminated, not killed, so that the server removes its lock and socket.
        for (QProcess *p : {&wm, &server}) {
            p->terminate();
            if (!p->waitForFinished(5000)) {
                p->kill();
                p->waitForFinished(3000);
            }
        }
    }

    // `command` gets the display name appended, e.g. {"Xvfb", "-screen", "0", "800x600x24"}.
    bool start(QStringList command, const QString &parentDisplay = QString())
    {
        int n = 150;
        while (QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n)) || QFile::exists(QString("/tmp/.X%1-lock").arg(n)))
            ++n;
        name = QString(":%1").arg(n);
        const QString program = command.takeFirst();
        command << "-nolisten" << "tcp" << name;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!parentDisplay.isEmpty())
            env.insert("DISPLAY", parentDisplay);
        server.setProcessEnvironment(env);
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start(program, command);
        if (!server.waitForStarted())
            return false;
        for (int i = 0; i < 100; ++i) {
            QProcess probe;
            probe.setStandardOutputFile(QProcess::nullDevice());
            probe.setStandardErrorFile(QProcess::nullDevice());
            probe.start("xdpyinfo", {"-display", name});
            if (probe.waitForFinished() && probe.exitCode() == 0)
                return true;
            QTest::qWait(100);
        }
        return false;
    }

    bool startWindowManager()
    {
        wm.setProcessEnvironment(environment());
        wm.start("openbox", QStringList());
        if (!wm.waitForStarted())
            return false;
        // Ready once it has claimed the screen (_NET_SUPPORTING_WM_CHECK on the root window).
        for (int i = 0; i < 100; ++i) {
            QProcess xprop;
            xprop.setProcessEnvironment(environment());
            xprop.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
            xprop.waitForFinished();
            if (xprop.readAll().contains("window id"))
                return true;
            QTest::qWait(100);
        }
        return false;
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", name);
        return env;
    }

    QString name;
    QProcess server;
    QProcess wm;
};

QProcessEnvironment displayEnvironment(const QString &display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!display.isEmpty())
        env.insert("DISPLAY", display);
    return env;
}

QString xdotool(const QString &display, const QStringList &arguments)
{
    QProcess p;
    p.setProcessEnvironment(displayEnvironment(display));
    p.start("xdotool", arguments);
    p.waitForFinished(10000);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// Visible windows of a process, as "WIDTHxHEIGHT+X+Y" strings.
QStringList windowsOf(const QString &display, qint64 pid)
{
    QStringList result;
    const QStringList ids = xdotool(display, {"search", "--onlyvisible", "--pid", QString::number(pid)})
                                .split('\n', Qt::SkipEmptyParts);
    for (const QString &id : ids) {
        QMap<QString, QString> g;
        for (const QString &line : xdotool(display, {"getwindowgeometry", "--shell", id}).split('\n', Qt::SkipEmptyParts))
            g[line.section('=', 0, 0)] = line.section('=', 1);
        result << QString("%1x%2+%3+%4").arg(g["WIDTH"], g["HEIGHT"], g["X"], g["Y"]);
    }
    result.sort();
    return result;
}

// Waits until the process shows exactly `expected`; returns what it shows at the end.
QStringList waitForWindows(const QString &display, qint64 pid, const QStringList &expected)
{
    QDeadlineTimer deadline(30000);
    QStringList seen;
    do {
        seen = windowsOf(display, pid);
        if (seen == expected)
            break;
        QTest::qWait(100);
    } while (!deadline.hasExpired());
    return seen;
}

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
