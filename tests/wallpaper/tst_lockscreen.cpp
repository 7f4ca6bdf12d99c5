// The wallpaper in Plasma's real lock screen: kscreenlocker_greet in its testing mode, for a
// user of the test's own whose lock screen shows the wallpaper `vantrel` from the build tree.
#include "ChildProgram.h"
#include "PlasmaSession.h"
#include "SceneGraphLog.h"
#include "ScenePicture.h"
#include "XServer.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcessEnvironment>
#include <QTest>
#include <csignal>

namespace {

// Every wait in this test waits for a state, up to this ceiling.
const int ceiling = 120000;

} // namespace

class tst_LockScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void seaUnderTheClock_data();
    void seaUnderTheClock();
    void oneWallpaperPerScreen();

private:
    // Starts the greeter on `display` and waits for it to say that the screen is locked.
    bool lock(PlasmaSession &session, ChildProgram &greeter, const QString &display,
              const QProcessEnvironment &extra = QProcessEnvironment());
    // Ends the greeter by its pid: it would wait for a password for ever.
    static bool unlock(ChildProgram &greeter);
};

void tst_LockScreen::initTestCase()
{
    if (!QFileInfo(KSCREENLOCKER_GREET).isExecutable())
        QSKIP(
            QT_VERSION_MAJOR == 5
                ? "Plasma's lock screen (kscreenlocker_greet from libkscreenlocker5) is not installed"
                : "Plasma's lock screen (kscreenlocker_greet from libkscreenlocker6) is not installed");
}

bool tst_LockScreen::lock(PlasmaSession &session, ChildProgram &greeter, const QString &display,
                          const QProcessEnvironment &extra)
{
    if (!session.start()
        || !session.writeConfig("kscreenlockerrc", "Greeter", "WallpaperPlugin", "vantrel"))
        return false;
    greeter.keepErrors();
    session.start(greeter, {"--testing"}, display, extra);
    // Its one line on standard output; a greeter that fails ends without it.
    for (QString line = greeter.readLine(ceiling); !line.isNull(); line = greeter.readLine(ceiling)) {
        if (line.startsWith("Locked at"))
            return true;
    }
    return false;
}

bool tst_LockScreen::unlock(ChildProgram &greeter)
{
    const qint64 pid = greeter.process.processId();
    return pid > 0 && ::kill(pid_t(pid), SIGTERM) == 0 && greeter.process.waitForFinished(ceiling);
}

void tst_LockScreen::seaUnderTheClock_data()
{
    QTest::addColumn<QString>("backend"); // QT_QUICK_BACKEND, empty for OpenGL
    // The sea's frames: its waves move.
    QTest::newRow("OpenGL") << QString();
    // As Plasma restarts a greeter that crashed: no GL, and the module shows its still picture.
    QTest::newRow("software") << "software";
}

void tst_LockScreen::seaUnderTheClock()
{
    QFETCH(QString, backend);
    XServer x;
    QVERIFY(x.start({"Xvfb", "-screen", "0", "1280x720x24"}));
    PlasmaSession session;
    ChildProgram greeter(KSCREENLOCKER_GREET);
    QProcessEnvironment extra;
    if (!backend.isEmpty()) {
        extra.insert("QT_QUICK_BACKEND", backend);
        // The scene graph notes the frames it renders: the software backend's are few.
        extra.insert("QT_LOGGING_RULES", SceneGraphLog::frameRules());
    }
    QVERIFY2(lock(session, greeter, x.name, extra), greeter.errors().constData());

    // The sea fills the screen, with the clock's light text over it: the scene itself has no
    // nearly white pixels at all.
    QString problem;
    QTRY_VERIFY2_WITH_TIMEOUT(
        (problem = ScenePicture::seaBands(ScenePicture::grabDisplay(x.name))).isEmpty(),
        qPrintable(problem), ceiling);
    const auto clockShown = [&x]() {
        const QImage screen = ScenePicture::grabDisplay(x.name);
        return ScenePicture::lightPixels(screen, screen.rect()) > 1000
               && ScenePicture::seaBands(screen).isEmpty();
    };
    QTRY_VERIFY_WITH_TIMEOUT(clockShown(), ceiling);
    const QImage shown = ScenePicture::grabDisplay(x.name);
    if (backend.isEmpty()) {
        // The waves move under the clock: the water of a later picture differs, not only the
        // sky's place (a still picture of the scene shows bands and clock too).
        const double changed = ScenePicture::waitForMovingWater(
            shown, [&x]() { return ScenePicture::grabDisplay(x.name); }, ceiling);
        QVERIFY2(changed > ScenePicture::wavesMoveAbove,
                 qPrintable(QString("%1 of the water changed").arg(changed)));
    } else {
        // The greeter really drew with the scene graph asked for, not with OpenGL after all.
        QTRY_VERIFY2_WITH_TIMEOUT(SceneGraphLog::softwareFrames(greeter.errors()) > 0,
                                  "the greeter logged no frame of the software scene graph", ceiling);
    }
    // For a look by eye: VANTREL_TEST_PICTURES names a folder for the screen as the test saw it.
    const QString pictures = qEnvironmentVariable("VANTREL_TEST_PICTURES");
    if (!pictures.isEmpty()) {
        const QString file = QString("%1/lockscreen-%2.png")
                                 .arg(pictures, backend.isEmpty() ? QString("opengl") : backend);
        QVERIFY2(shown.save(file), qPrintable(file));
        qInfo("the lock screen: %s", qPrintable(file));
    }
    // Still there, drawing, after all that.
    QVERIFY2(greeter.process.state() == QProcess::Running, greeter.errors().constData());
    QVERIFY2(unlock(greeter), greeter.errors().constData());
}

void tst_LockScreen::oneWallpaperPerScreen()
{
    // Xephyr with two Xinerama heads, inside the test display: the greeter opens a window with
    // a wallpaper of its own on each.
    XServer x;
    QVERIFY(x.start(
        {"Xephyr", "+xinerama", "-extension", "RANDR", "-screen", "800x600", "-screen", "640x480"},
        qEnvironmentVariable("DISPLAY")));
    PlasmaSession session;
    ChildProgram greeter(KSCREENLOCKER_GREET);
    QVERIFY2(lock(session, greeter, x.name), greeter.errors().constData());
    QTRY_VERIFY_WITH_TIMEOUT(
        ScenePicture::sceneShown(ScenePicture::grabDisplay(x.name), QRect(0, 0, 800, 600)), ceiling);
    QTRY_VERIFY_WITH_TIMEOUT(
        ScenePicture::sceneShown(ScenePicture::grabDisplay(x.name), QRect(800, 0, 640, 480)), ceiling);
    QVERIFY2(greeter.process.state() == QProcess::Running, greeter.errors().constData());
    QVERIFY2(unlock(greeter), greeter.errors().constData());
}

QTEST_MAIN(tst_LockScreen)
#include "tst_lockscreen.moc"
