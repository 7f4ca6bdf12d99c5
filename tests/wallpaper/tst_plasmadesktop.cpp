// The wallpaper on Plasma's real desktop: plasmashell for a user of the test's own, on a display
// of its own with a window manager, the wallpaper chosen through the shell's script interface.
#include "ChildProgram.h"
#include "PlasmaSession.h"
#include "ScenePicture.h"
#include "XServer.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {

// Every wait in this test waits for a state, up to this ceiling.
const int ceiling = 120000;

} // namespace

class tst_PlasmaDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pausesUnderACoveringWindow_data();
    void pausesUnderACoveringWindow();

private:
    // The frame count of the wallpaper's note `note` ("paused at frame", "running from
    // frame") once the shell has written it at or after byte `from` of its log; -1 when it
    // does not come. `from` then moves past the note, so that the next note read is a later
    // one.
    static qint64 waitForNote(ChildProgram &shell, const QString &note, int &from);
    // Runs wmctrl on `x`'s display; true when it did what it was asked.
    static bool wmctrl(const XServer &x, const QStringList &arguments);
    // Opens a small window on `x`, which covers no screen, and waits for the sea's water to
    // move beside it: the sea runs, and what it noted before has been read. Then the window
    // gets `state` with wmctrl, and the notes the wallpaper writes from then on are read
    // from `from`. Empty when done, else what went wrong.
    static QString cover(ChildProgram &window, const XServer &x, const QString &state,
                         ChildProgram &shell, int &from);
};

void tst_PlasmaDesktop::initTestCase()
{
    if (QStandardPaths::findExecutable("plasmashell").isEmpty())
        QSKIP("Plasma's desktop shell (plasmashell from plasma-workspace) is not installed");
}

qint64 tst_PlasmaDesktop::waitForNote(ChildProgram &shell, const QString &note, int &from)
{
    const QRegularExpression line("vantrel\\.wallpaper: " + note + " (\\d+)");
    qint64 frame = -1;
    const bool ended = QTest::qWaitFor(
        [&]() {
            const QString log = QString::fromLocal8Bit(shell.errors().mid(from));
            const QRegularExpressionMatch match = line.match(log);
            if (match.hasMatch()) {
                frame = match.captured(1).toLongLong();
                from += log.left(match.capturedEnd()).toLocal8Bit().size();
            }
            return match.hasMatch() || shell.process.state() != QProcess::Running;
        },
        ceiling);
    return ended ? frame : -1;
}

bool tst_PlasmaDesktop::wmctrl(const XServer &x, const QStringList &arguments)
{
    QProcess p;
    p.setProcessEnvironment(x.environment());
    p.start("wmctrl", arguments);
    return p.waitForFinished(ceiling) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString tst_PlasmaDesktop::cover(ChildProgram &window, const XServer &x, const QString &state,
                                 ChildProgram &shell, int &from)
{
    window.start({"-name", "vantrel-cover", "-geometry", "320x200+40+40"}, QProcessEnvironment(),
                 x.name);
    // Once the window manager has it, it moves it to where it is.
    if (!window.process.waitForStarted()
        || !QTest::qWaitFor(
            [&]() {
                return wmctrl(x, {"-r", "vantrel-cover", "-e", "0,40,40,320,200"});
            },
            ceiling))
        return "no window to cover the screen with";
    const auto screen = [&x]() { return ScenePicture::grabDisplay(x.name); };
    const double changed = ScenePicture::waitForMovingWater(screen(), screen, ceiling);
    if (changed <= ScenePicture::wavesMoveAbove)
        return QString("beside a small window %1 of the water changed").arg(changed);
    // Only what the wallpaper notes from here on says what the window's state did.
    from = shell.errors().size();
    if (!QTest::qWaitFor([&]() { return wmctrl(x, {"-r", "vantrel-cover", "-b", state}); }, ceiling))
        return "wmctrl did not give the window the state " + state;
    return QString();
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
        ceiling);
    ChildProgram shell("plasmashell");
    shell.keepErrors();
    QProcessEnvironment notes;
    notes.insert("QT_LOGGING_RULES", "vantrel.wallpaper.debug=true");
    session.start(shell, {"--no-respawn"}, x.name, notes);
    QVERIFY(shell.process.waitForStarted());

    // Once the shell is on the bus: the sea on every desktop, and no panel over it.
    QVERIFY2(QTest::qWaitFor(
                 [&]() {
                     return shell.process.state() != QProcess::Running
                            || !session
                                    .call("org.kde.plasmashell", "/PlasmaShell",
                                          "org.freedesktop.DBus.Peer.Ping")
                                    .isNull();
                 },
                 ceiling),
             "the shell did not come on the bus");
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
        qPrintable(problem + '\n' + shell.errors()), ceiling);

    // A window that covers the screen pauses the sea, and it goes on once the window is gone.
    // (That a paused item draws no frame is the item's own test's to hold; the count the sea
    // had at each end is noted here.)
    ChildProgram covering("xev");
    int from = 0;
    QVERIFY2((problem = cover(covering, x, state, shell, from)).isEmpty(), qPrintable(problem));
    const qint64 paused = waitForNote(shell, "paused at frame", from);
    QVERIFY2(paused > 0, shell.errors().constData());
    covering.process.kill();
    QVERIFY(covering.process.waitForFinished(ceiling));
    const qint64 resumed = waitForNote(shell, "running from frame", from);
    QVERIFY2(resumed >= paused, shell.errors().constData());
    qInfo("paused at frame %lld, running again from frame %lld", paused, resumed);

    // And moves again: once the window has gone from the screen (the shell shows the sea
    // where it was, a repaint of the frame it paused at), two later pictures each show the
    // water moved on from the one before.
    QImage seen;
    QTRY_VERIFY2_WITH_TIMEOUT(
        (problem = ScenePicture::seaBands(seen = ScenePicture::grabDisplay(x.name))).isEmpty(),
        qPrintable(problem), ceiling);
    for (int picture = 1; picture <= 2; ++picture) {
        const double changed = ScenePicture::waitForMovingWater(
            seen, [&x]() { return ScenePicture::grabDisplay(x.name); }, ceiling, &seen);
        QVERIFY2(changed > ScenePicture::wavesMoveAbove,
                 qPrintable(QString("picture %1 after the resume: %2 of the water changed")
                                .arg(picture)
                                .arg(changed)));
    }
    // Its frame count went on from the resume: the next pause notes a later frame.
    ChildProgram coveringAgain("xev");
    QVERIFY2((problem = cover(coveringAgain, x, state, shell, from)).isEmpty(), qPrintable(problem));
    const qint64 pausedAgain = waitForNote(shell, "paused at frame", from);
    QVERIFY2(pausedAgain > resumed,
             qPrintable(QString("running again from frame %1, paused again at frame %2\n%3")
                            .arg(resumed)
                            .arg(pausedAgain)
                            .arg(QString::fromLocal8Bit(shell.errors()))));
    qInfo("paused again at frame %lld", pausedAgain);
    QVERIFY2(shell.process.state() == QProcess::Running, shell.errors().constData());
}

QTEST_MAIN(tst_PlasmaDesktop)
#include "tst_plasmadesktop.moc"
