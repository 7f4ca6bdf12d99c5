// The wallpaper in Plasma's real lock screen: kscreenlocker_greet in its testing mode, for a
// user of the test's own whose lock screen shows the wallpaper `vantrel` from the build tree.
#include "ChildProgram.h"
#include "PlasmaSession.h"
#include "ScenePicture.h"
#include "XServer.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcessEnvironment>
#include <QTest>
#include <csignal>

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
        QSKIP("Plasma's lock screen (kscreenlocker_greet from libkscreenlocker5) is not installed");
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
    for (QString line = greeter.readLine(120000); !line.isNull(); line = greeter.readLine(120000)) {
        if (line.startsWith("Locked at"))
            return true;
    }
    return false;
}

bool tst_LockScreen::unlock(ChildProgram &greeter)
{
    const qint64 pid = greeter.process.processId();
    return pid > 0 && ::kill(pid_t(pid), SIGTERM) == 0 && greeter.process.waitForFinished(30000);
}

void tst_LockScreen::seaUnderTheClock_data()
{
    QTest::addColumn<QString>("backend"); // QT_QUICK_BACKEND, empty for OpenGL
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
    if (!backend.isEmpty())
        extra.insert("QT_QUICK_BACKEND", backend);
    QVERIFY2(lock(session, greeter, x.name, extra), greeter.errors().constData());

    // The sea fills the screen, with the clock's light text over it: the scene itself has no
    // nearly white pixels at all.
    QString problem;
    QTRY_VERIFY2_WITH_TIMEOUT(
        (problem = ScenePicture::seaBands(ScenePicture::grabDisplay(x.name))).isEmpty(),
        qPrintable(problem), 60000);
    const auto clockShown = [&x]() {
        const QImage screen = ScenePicture::grabDisplay(x.name);
        return ScenePicture::lightPixels(screen, screen.rect()) > 1000
               && ScenePicture::seaBands(screen).isEmpty();
    };
    QTRY_VERIFY_WITH_TIMEOUT(clockShown(), 30000);
    // For a look by eye: VANTREL_TEST_PICTURES names a folder for the screen as the test saw it.
    const QString pictures = qEnvironmentVariable("VANTREL_TEST_PICTURES");
    if (!pictures.isEmpty()) {
        const QString file = QString("%1/lockscreen-%2.png")
                                 .arg(pictures, backend.isEmpty() ? QString("opengl") : backend);
        QVERIFY2(ScenePicture::grabDisplay(x.name).save(file), qPrintable(file));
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
        ScenePicture::sceneShown(ScenePicture::grabDisplay(x.name), QRect(0, 0, 800, 600)), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(
        ScenePicture::sceneShown(ScenePicture::grabDisplay(x.name), QRect(800, 0, 640, 480)), 60000);
    QVERIFY2(greeter.process.state() == QProcess::Running, greeter.errors().constData());
    QVERIFY2(unlock(greeter), greeter.errors().constData());
}

QTEST_MAIN(tst_LockScreen)
#include "tst_lockscreen.moc"
