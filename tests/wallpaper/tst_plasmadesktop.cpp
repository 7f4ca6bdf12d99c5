// The wallpaper on Plasma's real desktop: plasmashell for a user of the test's own, on a display
// of its own with a window manager, the wallpaper chosen through the shell's script interface.
#include "ChildProgram.h"
#include "PlasmaSession.h"
#include "ScenePicture.h"
#include "XServer.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

class tst_PlasmaDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pausesUnderACoveringWindow_data();
    void pausesUnderACoveringWindow();

private:
    // The frame count of the wallpaper's note `note` ("paused at frame", "running from
    // frame") once the shell has written it; -1 when it does not come.
    static qint64 waitForNote(ChildProgram &shell, const QString &note);
    // Runs wmctrl on `x`'s display; true when it did what it was asked.
    static bool wmctrl(const XServer &x, const QStringList &arguments);
};

void tst_PlasmaDesktop::initTestCase()
{
    if (QStandardPaths::findExecutable("plasmashell").isEmpty())
        QSKIP("Plasma's desktop shell (plasmashell from plasma-workspace) is not installed");
}

qint64 tst_PlasmaDesktop::waitForNote(ChildProgram &shell, const QString &note)
{
    const QRegularExpression line("vantrel\\.wallpaper: " + note + " (\\d+)");
    const QDeadlineTimer deadline(120000);
    while (!deadline.hasExpired() && shell.process.state() == QProcess::Running) {
        const QRegularExpressionMatch match = line.match(QString::fromLocal8Bit(shell.errors()));
        if (match.hasMatch())
            return match.captured(1).toLongLong();
        QTest::qWait(100);
    }
    return -1;
}

bool tst_PlasmaDesktop::wmctrl(const XServer &x, const QStringList &arguments)
{
    QProcess p;
    p.setProcessEnvironment(x.environment());
    p.start("wmctrl", arguments);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void tst_PlasmaDesktop::pausesUnderACoveringWindow_data()
{
    QTest::addColumn<QString>("state"); // what wmctrl adds to the covering window's state
    QTest::newRow("maximised") << "add,maximized_vert,maximized_horz";
    QTest::newRow("full screen") << "add,fullscreen";
}

void tst_PlasmaDesktop::pausesUnderACoveringWindow()
{
    QFETCH(QString, state);
    XServer x;
    QVERIFY(x.start({"Xvfb", "-screen", "0", "1280x720x24"}));
    QVERIFY(x.startWindowManager());
    PlasmaSession session;
    QVERIFY(session.start());
    // The shell gives up at once without the activity manager, which it does not wait for.
    ChildProgram activities(KACTIVITYMANAGERD);
    session.start(activities, {}, x.name);
    QVERIFY(activities.process.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(
        !session.call("org.kde.ActivityManager", "/ActivityManager", "org.freedesktop.DBus.Peer.Ping")
             .isNull(),
        120000);
    ChildProgram shell("plasmashell");
    shell.keepErrors();
    QProcessEnvironment notes;
    notes.insert("QT_LOGGING_RULES", "vantrel.wallpaper.debug=true");
    session.start(shell, {"--no-respawn"}, x.name, notes);
    QVERIFY(shell.process.waitForStarted());

    // Once the shell is on the bus: the sea on every desktop, and no panel over it.
    const QDeadlineTimer deadline(120000);
    while (session.call("org.kde.plasmashell", "/PlasmaShell", "org.freedesktop.DBus.Peer.Ping").isNull()
           && !deadline.hasExpired() && shell.process.state() == QProcess::Running)
        QTest::qWait(200);
    const QString script = "var ds = desktops();"
                           "for (var i = 0; i < ds.length; ++i) ds[i].wallpaperPlugin = 'vantrel';"
                           "var ps = panels();"
                           "for (var i = 0; i < ps.length; ++i) ps[i].remove();";
    QVERIFY2(!session
                  .call("org.kde.plasmashell", "/PlasmaShell", "org.kde.PlasmaShell.evaluateScript",
                        {"string:" + script})
                  .isNull(),
             shell.errors().constData());
    QString problem;
    QTRY_VERIFY2_WITH_TIMEOUT(
        (problem = ScenePicture::seaBands(ScenePicture::grabDisplay(x.name))).isEmpty(),
        qPrintable(problem + '\n' + shell.errors()), 120000);

    // A window that covers the screen pauses the sea, and it goes on once the window is gone.
    // (That a paused item draws no frame is the item's own test's to hold; the count the sea
    // had at each end is noted here.)
    ChildProgram cover("xev");
    cover.start({"-name", "vantrel-cover", "-geometry", "320x200+40+40"}, QProcessEnvironment(), x.name);
    QVERIFY(cover.process.waitForStarted());
    // Once it is mapped and managed, the window manager changes its state.
    QTRY_VERIFY_WITH_TIMEOUT(wmctrl(x, {"-r", "vantrel-cover", "-b", state}), 30000);
    const qint64 paused = waitForNote(shell, "paused at frame");
    QVERIFY2(paused > 0, shell.errors().constData());
    cover.process.kill();
    QVERIFY(cover.process.waitForFinished());
    const qint64 resumed = waitForNote(shell, "running from frame");
    QVERIFY2(resumed >= paused, shell.errors().constData());
    qInfo("paused at frame %lld, running again from frame %lld", paused, resumed);
    // And draws again.
    const QImage before = ScenePicture::grabDisplay(x.name);
    QTRY_VERIFY_WITH_TIMEOUT(ScenePicture::grabDisplay(x.name) != before, 30000);
    QVERIFY2(shell.process.state() == QProcess::Running, shell.errors().constData());
}

QTEST_MAIN(tst_PlasmaDesktop)
#include "tst_plasmadesktop.moc"
