// The real program in child processes: full-screen mode on one screen, on two screens, and
// under a window manager; real input through the X server ends it.
#include "ChildProgram.h"
#include "ScenePicture.h"
#include "XServer.h"
#include "XdoTool.h"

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
    void noDisplay_data();
    void noDisplay();
    void answersWithoutDisplay_data();
    void answersWithoutDisplay();
    void exitCodes_data();
    void exitCodes();
};

namespace {

enum Ending { Click, Key, Movement };

void endBy(const QString &display, Ending ending, const QPoint &at)
{
    const QString x = QString::number(at.x());
    const QString y = QString::number(at.y());
    switch (ending) {
    case Click:
        XdoTool::call({"mousemove", x, y, "click", "1"}, display);
        break;
    case Key:
        XdoTool::call({"mousemove", x, y, "key", "space"}, display);
        break;
    case Movement: // one move at a time, watched by the test itself
        break;
    }
}

// The real program, its standard error kept for the test.
struct Saver : ChildProgram
{
    Saver()
        : ChildProgram(QStringLiteral(VANTREL_EXECUTABLE))
    {
        process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        keepErrors();
    }
    void start(const QString &display, const QStringList &arguments,
               const QProcessEnvironment &extra = QProcessEnvironment())
    {
        ChildProgram::start(arguments, extra, display);
    }
    int linesWith(const QByteArray &text) const { return errors().count(text); }
};

// The toolkit in the saver notes every pointer motion it hands to its window; each such line
// is one move event that the window receives.
const QByteArray deliveredMove("XI2 mouse motion");

QProcessEnvironment movesLogged()
{
    QProcessEnvironment env;
    env.insert("QT_LOGGING_RULES", "qt.qpa.input.events.debug=true");
    return env;
}

// Waits until the screen has shown `count` pictures after the present one; false if it
// stops changing first.
bool newFrames(int count)
{
    QImage frame = ScenePicture::grabScreen();
    for (int shown = 0; shown < count; ++shown) {
        const QDeadlineTimer deadline(30000);
        QImage next;
        while ((next = ScenePicture::grabScreen()) == frame) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(20);
        }
        frame = next;
    }
    return true;
}

// Runs the program in `env` to its end, which it must reach by itself.
bool runToEnd(QProcess &saver, const QProcessEnvironment &env, const QStringList &arguments)
{
    saver.setProcessEnvironment(env);
    saver.start(VANTREL_EXECUTABLE, arguments);
    return saver.waitForFinished(30000);
}

// A display name that no server here answers to.
QString unservedDisplay()
{
    int free = 9000;
    while (QFile::exists(QString("/tmp/.X11-unix/X%1").arg(free)))
        ++free;
    return QString(":%1").arg(free);
}

} // namespace

void tst_Main::fullScreen_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("ending");
    QTest::addColumn<QString>("scale"); // QT_SCALE_FACTOR, none when empty
    QTest::newRow("/s, click") << QStringList{"/s"} << int(Click) << QString();
    QTest::newRow("/S, key") << QStringList{"/S"} << int(Key) << QString();
    QTest::newRow("/s extra, movement") << QStringList{"/s", "extra"} << int(Movement) << QString();
    QTest::newRow("/s at scale 1, key") << QStringList{"/s"} << int(Key) << "1";
    QTest::newRow("/s at scale 1.5, click") << QStringList{"/s"} << int(Click) << "1.5";
    QTest::newRow("/s at scale 2, key") << QStringList{"/s"} << int(Key) << "2";
}

void tst_Main::fullScreen()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, ending);
    QFETCH(QString, scale);
    // The display the tests run on: no window manager, one 1920x1080 screen.
    const QString display = qEnvironmentVariable("DISPLAY");
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Away from where the moves go, so that each of them really moves the pointer.
    XdoTool::call({"mousemove", "0", "0"}, display);
    Saver saver;
    QProcessEnvironment extra = ending == Movement ? movesLogged() : QProcessEnvironment();
    if (!scale.isEmpty())
        extra.insert("QT_SCALE_FACTOR", scale);
    saver.start(display, arguments, extra);
    QVERIFY(saver.process.waitForStarted());
    // In device pixels, whatever the scale: the whole screen, no margin, nothing beyond it.
    const QString expected = QString("%1x%2+0+0").arg(screen.width()).arg(screen.height());
    QCOMPARE(XdoTool::waitForWindows(saver.process.processId(), {expected}, display),
             QStringList{expected});
    // A few frames: the scene over the whole screen, then a later frame that differs.
    QString wrong;
    QTRY_VERIFY2_WITH_TIMEOUT((wrong = ScenePicture::seaBands(ScenePicture::grabScreen())).isEmpty(),
                              qPrintable(wrong), 30000);
    QVERIFY(newFrames(2));
    QCOMPARE(saver.process.state(), QProcess::Running);

    if (ending == Movement) {
        // Moves that arrive together reach the window as one, so each move waits until the
        // window has been handed the one before: the count is the window's, not ours.
        const QPoint at = screen.center();
        for (int move = 1; move <= 12; ++move) {
            QCOMPARE(saver.process.state(), QProcess::Running);
            XdoTool::call(
                {"mousemove", "--sync", QString::number(at.x() + 7 * move), QString::number(at.y())},
                display);
            QTRY_COMPARE_WITH_TIMEOUT(saver.linesWith(deliveredMove), move, 30000);
            if (move == 11) {
                // Eleven moves are absorbed: the window stays, and draws on after the eleventh.
                QVERIFY(newFrames(2));
                QCOMPARE(saver.process.state(), QProcess::Running);
                QCOMPARE(XdoTool::windowsOf(saver.process.processId(), display), QStringList{expected});
            }
        }
    } else {
        endBy(display, Ending(ending), screen.center());
    }
    // The waits above run the event loop, where the saver's end may already have been taken.
    QVERIFY(saver.process.state() == QProcess::NotRunning || saver.process.waitForFinished(10000));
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
    QVERIFY(x.start(
        {"Xephyr", "+xinerama", "-extension", "RANDR", "-screen", "800x600", "-screen", "640x480"},
        qEnvironmentVariable("DISPLAY")));
    Saver saver;
    saver.start(x.name, {"/s"});
    QVERIFY(saver.process.waitForStarted());
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Qt 6 reads no Xinerama heads: one screen, the whole desktop, and one window covers both.
    const QStringList screens{"1440x600+0+0"};
#else
    const QStringList screens{"640x480+800+0", "800x600+0+0"};
#endif
    QCOMPARE(XdoTool::waitForWindows(saver.process.processId(), screens, x.name), screens);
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
    QCOMPARE(XdoTool::waitForWindows(saver.process.processId(), {"1280x800+0+0"}, x.name),
             QStringList{"1280x800+0+0"});
    endBy(x.name, Key, QPoint(640, 400));
    QVERIFY(saver.process.waitForFinished(10000));
    QCOMPARE(saver.process.exitCode(), 0);
}

void tst_Main::noDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("display"); // "-" leaves DISPLAY unset
    QTest::addColumn<QString>("named");   // what the one line must name
    const QString stale = unservedDisplay();
    const QString current = qEnvironmentVariable("DISPLAY");
    QTest::newRow("-display, /s") << QStringList{"-display", stale, "/s"} << current
                                  << QString("\"%1\"").arg(stale);
    QTest::newRow("stale DISPLAY, /p")
        << QStringList{"/p", "1234"} << stale << QString("\"%1\"").arg(stale);
    QTest::newRow("no DISPLAY, configuration") << QStringList() << QString("-") << QString("DISPLAY");
    QTest::newRow("-platform nosuch, /s")
        << QStringList{"-platform", "nosuch", "/s"} << current << QString("\"nosuch\"");
}

void tst_Main::noDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, display);
    QFETCH(QString, named);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (display == "-")
        env.remove("DISPLAY");
    else
        env.insert("DISPLAY", display);
    QProcess saver;
    QVERIFY(runToEnd(saver, env, arguments));
    // Ended by itself, not by a signal: no abort and no core file.
    QCOMPARE(saver.exitStatus(), QProcess::NormalExit);
    QCOMPARE(saver.exitCode(), 1);
    const QStringList lines =
        QString::fromLocal8Bit(saver.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith("vantrel: ") && lines.first().contains(named),
             qPrintable(lines.first()));
    QVERIFY(saver.readAllStandardOutput().isEmpty());
}

void tst_Main::answersWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("firstLine");
    const QString usage =
        "usage: vantrel [/c | /s | /p HANDLE | --root [OPTION...] | --window-id ID [OPTION...]";
    QTest::newRow("--help") << QStringList{"--help"} << usage;
    QTest::newRow("-h") << QStringList{"-h"} << usage;
    QTest::newRow("/?") << QStringList{"/?"} << usage;
    QTest::newRow("--help /s") << QStringList{"--help", "/s"} << usage;
    QTest::newRow("--version") << QStringList{"--version"} << QString("vantrel " VANTREL_VERSION);
}

void tst_Main::answersWithoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, firstLine);
    // Neither a display nor a platform plugin that could start.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.insert("QT_QPA_PLATFORM", "nosuch");
    QProcess saver;
    QVERIFY(runToEnd(saver, env, arguments));
    QCOMPARE(saver.exitStatus(), QProcess::NormalExit);
    QCOMPARE(saver.exitCode(), 0);
    QCOMPARE(saver.readAllStandardError(), QByteArray());
    const QStringList lines = QString::fromLocal8Bit(saver.readAllStandardOutput()).split('\n');
    QCOMPARE(lines.first(), firstLine);
    // The usage names every switch and option.
    if (firstLine.startsWith("usage")) {
        for (const char *term :
             {"/c", "/s", "/p", "--root", "--window-id", "--help", "--version", "--delay", "--fps",
              "--no-fps", "--visual", "--install", "--mono", "--background", "--pause-on-battery"})
            QVERIFY2(lines.join('\n').contains(QLatin1String(term)), term);
    }
}

void tst_Main::exitCodes_data()
{
    // Every exit status the manual page and the README list, with a cause of each that ends
    // the program by itself. The ordinary ends by input and by signal (0) have tests of their
    // own: fullScreen here, signals in tst_qtmodule.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("display"); // false: DISPLAY names a display that nobody serves
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said"); // in the first line on standard error; empty: nothing said
    // An id that no client of the test display has been given.
    const QString noWindow = QString::number(0x1fffffffu);
    QTest::newRow("0: --help") << QStringList{"--help"} << true << 0 << QString();
    QTest::newRow("0: --version") << QStringList{"--version"} << true << 0 << QString();
    QTest::newRow("0: /p, a handle that names no window")
        << QStringList{"/p", noWindow} << true << 0 << QString();
    QTest::newRow("0: /p, a handle that is no number")
        << QStringList{"/p", "garbage"} << true << 0 << QString();
    QTest::newRow("1: --window-id, an id that names no window")
        << QStringList{"--window-id", noWindow} << true << 1 << "no window";
    QTest::newRow("1: no display to be reached")
        << QStringList{"/s"} << false << 1 << "cannot open display";
    QTest::newRow("2: /p without a handle") << QStringList{"/p"} << true << 2 << "needs the handle";
    QTest::newRow("2: --window-id, an id that is no number")
        << QStringList{"--window-id", "0xzz"} << true << 2 << "--window-id";
    QTest::newRow("2: --root, an unknown option")
        << QStringList{"--root", "--bogus"} << true << 2 << "unknown option";
    QTest::newRow("2: --root, a bad value")
        << QStringList{"--root", "--delay", "soon"} << true << 2 << "--delay";
}

void tst_Main::exitCodes()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, display);
    QFETCH(int, status);
    QFETCH(QString, said);
    XServer x;
    QVERIFY(x.start({"Xvfb", "-screen", "0", "640x480x24"}));
    QProcess saver;
    QVERIFY(runToEnd(saver, XServer::environmentOf(display ? x.name : unservedDisplay()), arguments));
    QCOMPARE(saver.exitStatus(), QProcess::NormalExit);
    const QString errors = QString::fromLocal8Bit(saver.readAllStandardError());
    QVERIFY2(saver.exitCode() == status,
             qPrintable(QString("exit %1: %2").arg(saver.exitCode()).arg(errors)));
    // Qt's own notes (e.g. about the runtime directory) are not the program's.
    QStringList lines;
    for (const QString &line : errors.split('\n', Qt::SkipEmptyParts))
        if (line.startsWith("vantrel"))
            lines << line;
    if (said.isEmpty())
        QVERIFY2(lines.isEmpty(), qPrintable(errors));
    else
        QVERIFY2(!lines.isEmpty() && lines.first().contains(said), qPrintable(errors));
}

QTEST_MAIN(tst_Main)
#include "tst_main.moc"
