// The wallpaper in Plasma's real lock screen: kscreenlocker_greet in its testing mode, for a
// user of the test's own whose lock screen shows the wallpaper `vantrel` from the build tree.
#include "ChildProgram.h"
#include "PlasmaSession.h"
#include "SceneGraphLog.h"
#include "ScenePicture.h"
#include "XServer.h"
#include "XdoTool.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <pwd.h>
#include <unistd.h>

namespace {

// Every wait in this test waits for a state, up to this ceiling.
const int ceiling = 120000;

// The wallpaper's notes.
const QString notesOn = QStringLiteral("vantrel.wallpaper.debug=true");

} // namespace

class tst_LockScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void seaUnderTheClock_data();
    void seaUnderTheClock();
    void oneWallpaperPerScreen_data();
    void oneWallpaperPerScreen();
    void seaAfterLostContext();
    void unlocksWithThePassword_data();
    void unlocksWithThePassword();

private:
    // Runs xrandr on `x`'s display; true when it did what it was asked.
    static bool xrandr(const XServer &x, const QStringList &arguments);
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

bool tst_LockScreen::unlock(ChildProgram &greeter)
{
    const qint64 pid = greeter.process.processId();
    return pid > 0 && ::kill(pid_t(pid), SIGTERM) == 0 && greeter.process.waitForFinished(ceiling);
}

void tst_LockScreen::seaUnderTheClock_data()
{
    QTest::addColumn<QString>("backend");   // QT_QUICK_BACKEND, empty for OpenGL
    QTest::addColumn<QString>("frameRate"); // the setting as the file holds it, null for none
    QTest::addColumn<int>("shownRate");     // the frames a second the wallpaper takes from it
    // The sea's frames: its waves move.
    QTest::newRow("OpenGL") << QString() << QString() << 40;
    // As Plasma restarts a greeter that crashed: no GL, and the module shows its still picture.
    QTest::newRow("software") << "software" << QString() << 40;
    // A setting within its range is taken as it is.
    QTest::newRow("5 a second") << QString() << "5" << 5;
    // Settings no user could choose, from a hand-edited file: the sea at a rate it can draw,
    // kept within the range its settings declare (text is no number: the default).
    QTest::newRow("0 a second") << QString() << "0" << 1;
    QTest::newRow("-5 a second") << QString() << "-5" << 1;
    QTest::newRow("1000 a second") << QString() << "1000" << 40;
    QTest::newRow("text") << QString() << "fast" << 40;
}

void tst_LockScreen::seaUnderTheClock()
{
    QFETCH(QString, backend);
    QFETCH(QString, frameRate);
    QFETCH(int, shownRate);
    XServer x;
    QVERIFY(x.start({"Xvfb", "-screen", "0", "1280x720x24"}));
    PlasmaSession session;
    ChildProgram greeter(KSCREENLOCKER_GREET);
    QProcessEnvironment extra;
    // The wallpaper notes that it was loaded, and its rate: the greeter's own fallback, which
    // shows no wallpaper, notes nothing.
    QString rules = notesOn;
    if (!backend.isEmpty()) {
        extra.insert("QT_QUICK_BACKEND", backend);
        // The scene graph notes the frames it renders: the software backend's are few.
        rules += ';' + SceneGraphLog::frameRules();
    }
    extra.insert("QT_LOGGING_RULES", rules);
    QVERIFY2(session.lock(greeter, x.name, extra, frameRate), greeter.errors().constData());
    int from = 0;
    QCOMPARE(PlasmaSession::waitForNote(greeter, "frame rate", from, ceiling), qint64(shownRate));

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
        QImage later;
        const double changed = ScenePicture::waitForMovingWater(
            shown, [&x]() { return ScenePicture::grabDisplay(x.name); }, ceiling, &later);
        QVERIFY2(changed > ScenePicture::wavesMoveAbove,
                 qPrintable(QString("%1 of the water changed").arg(changed)));
        // Changed to the sea's next picture, not to a window gone black.
        QVERIFY2((problem = ScenePicture::seaBands(later)).isEmpty(), qPrintable(problem));
    } else {
        // The greeter really drew with the scene graph asked for, not with OpenGL after all.
        QTRY_VERIFY2_WITH_TIMEOUT(SceneGraphLog::softwareFrames(greeter.errors()) > 0,
                                  "the greeter logged no frame of the software scene graph", ceiling);
    }
    // For a look by eye: VANTREL_TEST_PICTURES names a folder for the screen as the test saw it.
    const QString pictures = qEnvironmentVariable("VANTREL_TEST_PICTURES");
    if (!pictures.isEmpty()) {
        const QString file = QString("%1/lockscreen-%2.png")
                                 .arg(pictures,
                                      QString(QTest::currentDataTag()).replace(' ', '-').toLower());
        QVERIFY2(shown.save(file), qPrintable(file));
        qInfo("the lock screen: %s", qPrintable(file));
    }
    // Still there, drawing, after all that, and nothing of ours warned.
    QVERIFY2(greeter.process.state() == QProcess::Running, greeter.errors().constData());
    const QString warnings = PlasmaSession::ownWarnings(greeter.errors());
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings));
    QVERIFY2(unlock(greeter), greeter.errors().constData());
}

void tst_LockScreen::oneWallpaperPerScreen_data()
{
    QTest::addColumn<bool>("xinerama"); // heads of Xephyr's Xinerama, else RandR's monitors
    // Qt 5 takes screens from Xinerama where there is no RandR.
    QTest::newRow("Xinerama") << true;
    // Qt 6 takes them from RandR only: two monitors on one Xvfb, which can come and go.
    QTest::newRow("RandR monitors") << false;
}

void tst_LockScreen::oneWallpaperPerScreen()
{
    QFETCH(bool, xinerama);
    if (xinerama && QT_VERSION_MAJOR > 5)
        QSKIP("Qt 6 takes no screens from Xinerama: the greeter sees one screen");
    if (!xinerama && QT_VERSION_MAJOR == 5)
        QSKIP("Qt 5 takes screens from RandR's outputs, not its monitors: the greeter sees one");
    XServer x;
    if (xinerama) {
        // Xephyr with two Xinerama heads, inside the test display.
        QVERIFY(x.start(
            {"Xephyr", "+xinerama", "-extension", "RANDR", "-screen", "800x600", "-screen", "640x480"},
            qEnvironmentVariable("DISPLAY")));
    } else {
        QVERIFY(x.start({"Xvfb", "-screen", "0", "1440x600x24"}));
        QVERIFY(xrandr(x, {"--setmonitor", "left", "800/211x600/158+0+0", "none"}));
        QVERIFY(xrandr(x, {"--setmonitor", "right", "640/169x480/127+800+0", "none"}));
    }
    PlasmaSession session;
    ChildProgram greeter(KSCREENLOCKER_GREET);
    QProcessEnvironment notes;
    notes.insert("QT_LOGGING_RULES", notesOn);
    QVERIFY2(session.lock(greeter, x.name, notes), greeter.errors().constData());
    // The greeter opens a window with a wallpaper of its own on each screen: two were made.
    int from = 0;
    const auto newWallpaper = [&](const QString &screen) {
        return PlasmaSession::waitForNote(greeter, "frame rate", from, ceiling) == 40
                   ? QString()
                   : QString("no wallpaper on %1\n%2")
                         .arg(screen, QString::fromLocal8Bit(greeter.errors()));
    };
    QString problem;
    QVERIFY2((problem = newWallpaper("screen 1")).isEmpty(), qPrintable(problem));
    QVERIFY2((problem = newWallpaper("screen 2")).isEmpty(), qPrintable(problem));
    QTRY_VERIFY_WITH_TIMEOUT(
        ScenePicture::sceneShown(ScenePicture::grabDisplay(x.name), QRect(0, 0, 800, 600)), ceiling);
    QTRY_VERIFY_WITH_TIMEOUT(
        ScenePicture::sceneShown(ScenePicture::grabDisplay(x.name), QRect(800, 0, 640, 480)), ceiling);
    if (!xinerama) {
        // A screen unplugged while locked and plugged in again: the greeter goes on, and the
        // screen that came back gets a wallpaper of its own.
        QVERIFY(xrandr(x, {"--delmonitor", "right"}));
        QVERIFY(xrandr(x, {"--setmonitor", "right", "640/169x480/127+800+0", "none"}));
        QVERIFY2((problem = newWallpaper("the screen plugged in again")).isEmpty(), qPrintable(problem));
        QTRY_VERIFY_WITH_TIMEOUT(
            ScenePicture::sceneShown(ScenePicture::grabDisplay(x.name), QRect(800, 0, 640, 480)),
            ceiling);
        const QString warnings = PlasmaSession::ownWarnings(greeter.errors());
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings));
    }
    QVERIFY2(greeter.process.state() == QProcess::Running, greeter.errors().constData());
    QVERIFY2(unlock(greeter), greeter.errors().constData());
}

void tst_LockScreen::seaAfterLostContext()
{
    XServer x;
    QVERIFY(x.start({"Xvfb", "-screen", "0", "1280x720x24"}));
    PlasmaSession session;
    ChildProgram greeter(KSCREENLOCKER_GREET);
    // The greeter asks its contexts to tell it of a reset; one is told of one on demand.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString trigger = dir.filePath("reset");
    QProcessEnvironment extra;
    extra.insert("LD_PRELOAD", VANTREL_GL_RESET);
    extra.insert("VANTREL_GL_RESET_TRIGGER", trigger);
    // The item notes each frame the sea steps to.
    extra.insert("QT_LOGGING_RULES", notesOn + ";vantrel.sea.debug=true;qt.scenegraph.general=true");
    QVERIFY2(session.lock(greeter, x.name, extra), greeter.errors().constData());
    // The numbers of the frames the sea noted in the log from byte `from` on.
    const auto seaFrames = [&greeter](int from) {
        QList<qint64> frames;
        const QRegularExpression note("vantrel\\.sea: frame (\\d+)");
        for (auto it = note.globalMatch(QString::fromLocal8Bit(greeter.errors().mid(from)));
             it.hasNext();)
            frames << it.next().captured(1).toLongLong();
        return frames;
    };
    int from = 0;
    QCOMPARE(PlasmaSession::waitForNote(greeter, "frame rate", from, ceiling), qint64(40));
    const auto grab = [&x]() { return ScenePicture::grabDisplay(x.name); };
    QString problem;
    QTRY_VERIFY2_WITH_TIMEOUT((problem = ScenePicture::seaBands(grab())).isEmpty(), qPrintable(problem),
                              ceiling);
    double changed = ScenePicture::waitForMovingWater(grab(), grab, ceiling);
    QVERIFY2(changed > ScenePicture::wavesMoveAbove,
             qPrintable(QString("before the reset, %1 of the water changed").arg(changed)));

    // Only a context made to report resets is ever told of one.
    if (!QFile::exists(trigger + ".asked"))
        QSKIP("the greeter asked for no GL context that reports resets (QSurfaceFormat::"
              "ResetNotification): no reset can reach its scene graph");
    const int before = greeter.errors().size();
    const QList<qint64> framesBefore = seaFrames(0);
    QVERIFY2(!framesBefore.isEmpty(), "the sea noted no frame");
    QFile file(trigger);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // The file goes once the greeter was told.
    QTRY_VERIFY2_WITH_TIMEOUT(!QFile::exists(trigger),
                              "the greeter never asked whether its context was reset", ceiling);
    // Qt Quick threw its scene graph and context away and made them anew: Qt 6 says so, and
    // either notes the new scene graph's texture atlas.
    const auto after = [&](const char *line) { return greeter.errors().indexOf(line, before) >= 0; };
    if (QT_VERSION_MAJOR > 5)
        QTRY_VERIFY2_WITH_TIMEOUT(after("Graphics device lost"), greeter.errors().constData(), ceiling);
    QTRY_VERIFY2_WITH_TIMEOUT(after("texture atlas dimensions"), greeter.errors().constData(), ceiling);
    const int anew = greeter.errors().indexOf("texture atlas dimensions", before);
    // The sea in the new context: a picture of the scene, and a later one of the scene too
    // with its water moved on. The old context's last frame may stay on the screen for a
    // while, and a window gone black after it differs in the water too: only the sea drawn
    // anew passes.
    QImage earlier;
    QImage later;
    const bool moving = QTest::qWaitFor(
        [&]() {
            later = grab();
            if (!ScenePicture::seaBands(later).isEmpty())
                return false;
            if (earlier.isNull())
                earlier = later;
            return ScenePicture::waterChanged(earlier, later) > ScenePicture::wavesMoveAbove;
        },
        ceiling);
    QVERIFY2(moving, qPrintable(QString("after the reset: %1; %2 of the water changed")
                                    .arg(ScenePicture::seaBands(later))
                                    .arg(ScenePicture::waterChanged(earlier, later))));
    // The same sea went on from where it stood in the new scene graph, not a new one from its
    // first frame.
    const QList<qint64> framesAfter = seaFrames(anew);
    QVERIFY2(!framesAfter.isEmpty() && framesAfter.first() > framesBefore.last(),
             qPrintable(QString("frame %1 before the reset, then %2")
                            .arg(framesBefore.last())
                            .arg(framesAfter.isEmpty() ? QString("none")
                                                       : QString::number(framesAfter.first()))));
    QVERIFY2(greeter.process.state() == QProcess::Running, greeter.errors().constData());
    const QString warnings = PlasmaSession::ownWarnings(greeter.errors());
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings));
    QVERIFY2(unlock(greeter), greeter.errors().constData());
}

void tst_LockScreen::unlocksWithThePassword_data()
{
    QTest::addColumn<QString>("wrong");   // typed and rejected first; empty for none
    QTest::addColumn<QString>("backend"); // QT_QUICK_BACKEND, empty for OpenGL
    QTest::newRow("the password") << QString() << QString();
    QTest::newRow("a wrong one first") << "notthepassword" << QString();
    // After a crash Plasma starts the greeter again without GL: the still picture, and the
    // password still unlocks.
    QTest::newRow("without OpenGL") << QString() << "software";
}

void tst_LockScreen::unlocksWithThePassword()
{
    QFETCH(QString, wrong);
    QFETCH(QString, backend);
    if (!QFileInfo(VANTREL_PAM_WRAPPER).exists())
        QSKIP("no PAM stand-in for the user's password (libpam_wrapper from libpam-wrapper)");
    if (!XdoTool::available())
        QSKIP("xdotool is not installed");
    // The greeter asks PAM, as it always does; PAM's services here are the test's own, which know
    // the user's password from a file.
    QTemporaryDir pam;
    QVERIFY(pam.isValid());
    const passwd *user = ::getpwuid(::getuid());
    QVERIFY(user);
    const QString password = QStringLiteral("sea at sunset");
    const QString passwords = pam.filePath("passwords");
    QFile passdb(passwords);
    QVERIFY(passdb.open(QIODevice::WriteOnly));
    passdb.write(
        QString("%1:%2:kde\n").arg(QString::fromLocal8Bit(user->pw_name), password).toLocal8Bit());
    passdb.close();
    QFile service(pam.filePath("kde"));
    QVERIFY(service.open(QIODevice::WriteOnly));
    const QString module = VANTREL_PAM_MATRIX;
    service.write(QString("auth required %1 passdb=%2\naccount required %1 passdb=%2\n")
                      .arg(module, passwords)
                      .toLocal8Bit());
    service.close();
    QProcessEnvironment extra;
    extra.insert("LD_PRELOAD", VANTREL_PAM_WRAPPER);
    extra.insert("PAM_WRAPPER", "1");
    extra.insert("PAM_WRAPPER_SERVICE_DIR", pam.path());
    extra.insert("PAM_WRAPPER_DEBUGLEVEL", "3");
    extra.insert("QT_LOGGING_RULES", notesOn);
    if (!backend.isEmpty())
        extra.insert("QT_QUICK_BACKEND", backend);

    XServer x;
    QVERIFY(x.start({"Xvfb", "-screen", "0", "1280x720x24"}));
    PlasmaSession session;
    ChildProgram greeter(KSCREENLOCKER_GREET);
    QVERIFY2(session.lock(greeter, x.name, extra), greeter.errors().constData());
    int from = 0;
    QCOMPARE(PlasmaSession::waitForNote(greeter, "frame rate", from, ceiling), qint64(40));
    QString problem;
    QTRY_VERIFY2_WITH_TIMEOUT(
        (problem = ScenePicture::seaBands(ScenePicture::grabDisplay(x.name))).isEmpty(),
        qPrintable(problem), ceiling);
    const qulonglong window = XdoTool::waitForWindow(greeter.process.processId(), ".*", ceiling, x.name);
    QVERIFY(window);
    const auto type = [&](const QString &text) {
        return XdoTool::run(
                   {"windowfocus", "--sync", QString::number(window), "type", "--delay", "50", text},
                   nullptr, x.name)
               && XdoTool::run({"key", "Return"}, nullptr, x.name);
    };
    // PAM's stand-in notes what the greeter hands it and each time the greeter asks it to check
    // the user, and the credentials it sets once a check passed.
    const auto granted = [&greeter]() { return greeter.errors().contains("pwrap_pam_setcred"); };
    // Whether the greeter handed `text` to PAM after byte `from` of its log.
    const auto handed = [&greeter](const QString &text, int from) {
        return greeter.errors().indexOf("PAM_AUTHTOK=" + text.toLocal8Bit() + '\n', from) >= 0;
    };
    if (!wrong.isEmpty()) {
        QVERIFY(type(wrong));
        // Turned away: PAM checked it and the greeter asked PAM again, still locked.
        const auto askedAgain = [&]() {
            const int at = greeter.errors().indexOf("PAM_AUTHTOK=" + wrong.toLocal8Bit());
            return at >= 0 && greeter.errors().indexOf("pwrap_pam_authenticate:", at) >= 0;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(askedAgain() || greeter.process.state() != QProcess::Running,
                                  "the greeter never checked the wrong password", ceiling);
        QVERIFY2(!granted() && greeter.process.state() == QProcess::Running,
                 "a wrong password unlocked the screen");
    }
    // After a wrong password the greeter shows its failure and takes no input for a while (three
    // seconds, on its own clock); what is typed then is lost. So the password is typed again
    // until the greeter has it, each time after waiting a while for it to take what was typed.
    const int waitForTyping = 20000;
    bool taken = false;
    for (QDeadlineTimer deadline(ceiling); !taken && !deadline.hasExpired();) {
        const int from = greeter.errors().size();
        type(password);
        taken = QTest::qWaitFor(
            [&]() { return handed(password, from) || greeter.process.state() != QProcess::Running; },
            waitForTyping);
    }
    QVERIFY2(taken, "the greeter never took the password typed");
    QVERIFY2(greeter.process.waitForFinished(ceiling), greeter.errors().constData());
    QVERIFY2(granted(), "the greeter ended without PAM's leave");
    QCOMPARE(greeter.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(greeter.process.exitCode(), 0);
    // Still the sea, to the end.
    const QString warnings = PlasmaSession::ownWarnings(greeter.errors());
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings));
}

bool tst_LockScreen::xrandr(const XServer &x, const QStringList &arguments)
{
    QProcess p;
    p.setProcessEnvironment(x.environment());
    p.start("xrandr", arguments);
    return p.waitForFinished(ceiling) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QTEST_MAIN(tst_LockScreen)
#include "tst_lockscreen.moc"
