// The wallpaper on Plasma's real desktop: plasmashell for a user of the test's own, on a display
// of its own with a window manager, the wallpaper chosen through the shell's script interface.
#include "ChildProgram.h"
#include "PlasmaSession.h"
#include "ScenePicture.h"
#include "XServer.h"
#include "XdoTool.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

// Every wait in this test waits for a state, up to this ceiling.
const int ceiling = 120000;

// A desktop of the test's own: its display, the user's session, the activity manager and the
// shell.
struct Desktop
{
    XServer x;
    PlasmaSession session;
    ChildProgram activities{KACTIVITYMANAGERD};
    ChildProgram shell{"plasmashell"};
};

} // namespace

class tst_PlasmaDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pausesUnderACoveringWindow_data();
    void pausesUnderACoveringWindow();
    void frameRateFromSettings_data();
    void frameRateFromSettings();
    void settingsPage_data();
    void settingsPage();
    void seaOnWayland();

private:
    // The sea on `desktop`'s shell on a 1280x720 Xvfb with openbox, as showSea.
    static QString showSeaOnX11(Desktop &desktop);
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

QString tst_PlasmaDesktop::showSeaOnX11(Desktop &desktop)
{
    if (!desktop.x.start({"Xvfb", "-screen", "0", "1280x720x24"}))
        return "no Xvfb";
    if (!desktop.x.startWindowManager())
        return "no window manager";
    if (!desktop.session.start())
        return "no session bus";
    return desktop.session.showDesktop(desktop.activities, desktop.shell, desktop.x.name);
}

void tst_PlasmaDesktop::pausesUnderACoveringWindow()
{
    QFETCH(QString, state);
    Desktop desktop;
    QString problem = showSeaOnX11(desktop);
    QVERIFY2(problem.isEmpty(), qPrintable(problem + '\n' + desktop.shell.errors()));
    const XServer &x = desktop.x;
    ChildProgram &shell = desktop.shell;
    // For a look by eye: VANTREL_TEST_PICTURES names a folder for the desktop as shown.
    const QString pictures = qEnvironmentVariable("VANTREL_TEST_PICTURES");
    if (!pictures.isEmpty())
        QVERIFY(ScenePicture::grabDisplay(x.name).save(pictures + "/desktop-x11.png"));

    // A window that covers the screen pauses the sea, and it goes on once the window is gone.
    // (That a paused item draws no frame is the item's own test's to hold; the count the sea
    // had at each end is noted here.)
    ChildProgram covering("xev");
    int from = 0;
    QVERIFY2((problem = cover(covering, x, state, shell, from)).isEmpty(), qPrintable(problem));
    const qint64 paused = PlasmaSession::waitForNote(shell, "paused at frame", from, ceiling);
    QVERIFY2(paused > 0, shell.errors().constData());
    covering.process.kill();
    QVERIFY(covering.process.waitForFinished(ceiling));
    const qint64 resumed = PlasmaSession::waitForNote(shell, "running from frame", from, ceiling);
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
    const qint64 pausedAgain = PlasmaSession::waitForNote(shell, "paused at frame", from, ceiling);
    QVERIFY2(pausedAgain > resumed,
             qPrintable(QString("running again from frame %1, paused again at frame %2\n%3")
                            .arg(resumed)
                            .arg(pausedAgain)
                            .arg(QString::fromLocal8Bit(shell.errors()))));
    qInfo("paused again at frame %lld", pausedAgain);
    QVERIFY2(shell.process.state() == QProcess::Running, shell.errors().constData());
    const QString warnings = PlasmaSession::ownWarnings(shell.errors());
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings));
}

void tst_PlasmaDesktop::frameRateFromSettings_data()
{
    QTest::addColumn<QString>("frameRate"); // as the script writes it
    QTest::addColumn<int>("shownRate");     // what the wallpaper takes from it
    QTest::newRow("7 a second") << "7" << 7;
    QTest::newRow("1 a second") << "1" << 1;
    // Out of the range the settings declare: the sea still draws.
    QTest::newRow("1000 a second") << "1000" << 40;
}

void tst_PlasmaDesktop::frameRateFromSettings()
{
    QFETCH(QString, frameRate);
    QFETCH(int, shownRate);
    Desktop desktop;
    const QString problem = showSeaOnX11(desktop);
    QVERIFY2(problem.isEmpty(), qPrintable(problem + '\n' + desktop.shell.errors()));
    const XServer &x = desktop.x;
    const PlasmaSession &session = desktop.session;
    ChildProgram &shell = desktop.shell;
    // The setting as the settings page writes it: the wallpaper's group of the desktop's
    // configuration, through the shell, which hands it to the running wallpaper. First a rate
    // of no row, so that each row's setting is a change.
    const auto setFrameRate = [&](const QString &rate) {
        return session.evaluate("var ds = desktops();"
                                "for (var i = 0; i < ds.length; ++i) {"
                                "  ds[i].currentConfigGroup = ['Wallpaper', 'vantrel', 'General'];"
                                "  ds[i].writeConfig('FrameRate', "
                                + rate
                                + ");"
                                  "  ds[i].reloadConfig();"
                                  "}");
    };
    int from = shell.errors().size();
    QVERIFY(setFrameRate("3"));
    QCOMPARE(PlasmaSession::waitForNote(shell, "frame rate", from, ceiling), qint64(3));
    QVERIFY(setFrameRate(frameRate));
    QCOMPARE(PlasmaSession::waitForNote(shell, "frame rate", from, ceiling), qint64(shownRate));
    // And the sea goes on at it.
    const auto screen = [&x]() { return ScenePicture::grabDisplay(x.name); };
    const double changed = ScenePicture::waitForMovingWater(screen(), screen, ceiling);
    QVERIFY2(changed > ScenePicture::wavesMoveAbove,
             qPrintable(QString("%1 of the water changed").arg(changed)));
    QVERIFY2(shell.process.state() == QProcess::Running, shell.errors().constData());
    const QString warnings = PlasmaSession::ownWarnings(shell.errors());
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings));
}

void tst_PlasmaDesktop::settingsPage_data()
{
    QTest::addColumn<QString>("typed");       // what the user types into the frame-rate field
    QTest::addColumn<bool>("pauseOnBattery"); // whether the user ticks the check box
    QTest::newRow("7 a second, paused on battery") << "7" << true;
    QTest::newRow("1 a second") << "1" << false;
}

void tst_PlasmaDesktop::settingsPage()
{
    QFETCH(QString, typed);
    QFETCH(bool, pauseOnBattery);
    Desktop desktop;
    QString problem = showSeaOnX11(desktop);
    QVERIFY2(problem.isEmpty(), qPrintable(problem + '\n' + desktop.shell.errors()));
    const XServer &x = desktop.x;
    ChildProgram &shell = desktop.shell;
    int from = shell.errors().size();

    // The desktop's settings dialog, as its context menu opens it: it opens on the page of the
    // desktop's wallpaper, ours.
    QVERIFY(desktop.session.evaluate("desktops()[0].showConfigurationInterface();"));
    const qulonglong dialog = XdoTool::waitForWindow(shell.process.processId(), "Settings$", ceiling,
                                                     x.name);
    QVERIFY2(dialog, shell.errors().constData());
    // A user's keys: from the list of pages (where the dialog starts) past the layout, the
    // wallpaper type and the button for more wallpapers to the page's frame-rate field, a new
    // rate in it, on to the check box (ticked or not) and to the dialog's OK.
    QStringList keys{"Tab", "Tab", "Tab", "Tab", "Tab", "ctrl+a"};
    for (const QChar digit : typed)
        keys << QString(digit);
    keys << "Tab";
    if (pauseOnBattery)
        keys << "space";
    keys << "Tab"
         << "space";
    QVERIFY(XdoTool::run(
        QStringList{"windowfocus", "--sync", QString::number(dialog), "key", "--delay", "100"} + keys,
        nullptr, x.name));

    // The wallpaper takes the new rate, and the shell's file holds both settings.
    // (Plasma's dialog needs QML modules of its own, e.g. org.kde.kitemmodels and
    // org.kde.newstuff; without them it shows nothing, and its log says why.)
    const qint64 rate = PlasmaSession::waitForNote(shell, "frame rate", from, ceiling);
    QVERIFY2(rate == typed.toInt(),
             qPrintable(QString("typed %1, the wallpaper noted the frame rate %2\n%3")
                            .arg(typed)
                            .arg(rate)
                            .arg(QString::fromLocal8Bit(shell.errors()))));
    QFile settings(desktop.session.pathOf("config/plasma-org.kde.plasma.desktop-appletsrc"));
    QString saved;
    QTRY_VERIFY2_WITH_TIMEOUT((settings.open(QIODevice::ReadOnly),
                               saved = QString::fromUtf8(settings.readAll()), settings.close(),
                               saved.contains("FrameRate=" + typed + '\n')
                                   && saved.contains("PauseOnBattery=true") == pauseOnBattery),
                              qPrintable(saved), ceiling);
    QVERIFY2(shell.process.state() == QProcess::Running, shell.errors().constData());
    const QString warnings = PlasmaSession::ownWarnings(shell.errors());
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings));
}

void tst_PlasmaDesktop::seaOnWayland()
{
    // KWin's Wayland session in a window of its own on an Xvfb, as nested in an X11 desktop: the
    // shell and the activity manager are its Wayland clients, and the sea is read back from the
    // Xvfb, where KWin shows its screen.
    if (QStandardPaths::findExecutable("kwin_wayland").isEmpty())
        QSKIP("KWin's Wayland session (kwin_wayland from kwin-wayland) is not installed");
    XServer x;
    QVERIFY(x.start({"Xvfb", "-screen", "0", "1280x720x24"}));
    PlasmaSession session;
    QVERIFY(session.start());
    ChildProgram kwin("kwin_wayland");
    kwin.keepErrors();
    const QString socket = "wayland-vantrel";
    session.start(kwin,
                  {"--x11-display", x.name, "--no-lockscreen", "--width", "1280", "--height", "720",
                   "--socket", socket},
                  x.name);
    QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(session.pathOf("runtime/" + socket))
                                  || kwin.process.state() == QProcess::NotRunning,
                              kwin.errors().constData(), ceiling);
    QVERIFY2(kwin.process.state() == QProcess::Running, kwin.errors().constData());
    QProcessEnvironment wayland;
    wayland.insert("WAYLAND_DISPLAY", socket);
    wayland.insert("QT_QPA_PLATFORM", "wayland");
    ChildProgram activities(KACTIVITYMANAGERD);
    ChildProgram shell("plasmashell");
    const QString problem = session.showDesktop(activities, shell, x.name, wayland);
    QVERIFY2(problem.isEmpty(), qPrintable(problem + '\n' + shell.errors() + kwin.errors()));
    const auto screen = [&x]() { return ScenePicture::grabDisplay(x.name); };
    const double changed = ScenePicture::waitForMovingWater(screen(), screen, ceiling);
    QVERIFY2(changed > ScenePicture::wavesMoveAbove,
             qPrintable(QString("%1 of the water changed").arg(changed)));
    const QString pictures = qEnvironmentVariable("VANTREL_TEST_PICTURES");
    if (!pictures.isEmpty())
        QVERIFY(screen().save(pictures + "/desktop-wayland.png"));
    QVERIFY2(shell.process.state() == QProcess::Running, shell.errors().constData());
    const QString warnings = PlasmaSession::ownWarnings(shell.errors());
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings));
}

QTEST_MAIN(tst_PlasmaDesktop)
#include "tst_plasmadesktop.moc"
