// The wallpaper on Plasma's lock screen and desktop, on a 1280x720 Xvfb: the CPU share and the
// frames a second of the greeter (kscreenlocker_greet) at three frame-rate settings, and of
// the desktop shell (plasmashell) while a full-screen window covers the desktop, each measured
// over the same interval in one run.
//   bench_lockscreen [SECONDS]     default: 15 s a state
// Not a Google Benchmark: the window's frames are those Qt Quick's scene graph notes it
// rendered in the program, the sea's those the item notes it stepped to (the window draws more:
// its clock, its prompt's animations, and the sea's picture again with them), the CPU time that
// of the program's process from /proc.
#include "ChildProgram.h"
#include "PlasmaSession.h"
#include "SceneGraphLog.h"
#include "ScenePicture.h"
#include "XServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <cstdio>

#include <unistd.h>

namespace {

const int ceiling = 120000;

// The sea's own note of each frame it steps to.
const char seaFrame[] = "vantrel.sea: frame ";

// The frames a second of its window and of the sea and the CPU share of `program` over
// `seconds`, as a row of the table.
void measure(const char *state, ChildProgram &program, int seconds)
{
    const double cpu0 = program.cpuSeconds();
    const int frames0 = SceneGraphLog::frames(program.errors());
    const int sea0 = program.errors().count(seaFrame);
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(seconds * 1000);
    const double elapsed = clock.elapsed() / 1000.0;
    std::printf("| %s | %.0f %% | %.1f | %.1f |\n", state, 100 * (program.cpuSeconds() - cpu0) / elapsed,
                (SceneGraphLog::frames(program.errors()) - frames0) / elapsed,
                (program.errors().count(seaFrame) - sea0) / elapsed);
    std::fflush(stdout);
}

QProcessEnvironment frameNotes()
{
    QProcessEnvironment env;
    env.insert("QT_LOGGING_RULES",
               SceneGraphLog::frameRules() + ";vantrel.wallpaper.debug=true;vantrel.sea.debug=true");
    return env;
}

bool lockScreen(const char *rate, int seconds)
{
    XServer x;
    PlasmaSession session;
    ChildProgram greeter(KSCREENLOCKER_GREET);
    if (!x.start({"Xvfb", "-screen", "0", "1280x720x24"})
        || !session.lock(greeter, x.name, frameNotes(), rate))
        return false;
    // The scene graph's line a frame is counted, not shown.
    greeter.keepErrors(false);
    // Settled: the wallpaper took the rate and the sea is on the screen.
    int from = 0;
    if (PlasmaSession::waitForNote(greeter, "frame rate", from, ceiling) != QString(rate).toInt()
        || !QTest::qWaitFor(
            [&] { return ScenePicture::seaBands(ScenePicture::grabDisplay(x.name)).isEmpty(); },
            ceiling))
        return false;
    measure(qPrintable(QString("lock screen, %1 a second").arg(rate)), greeter, seconds);
    return true;
}

bool coveredDesktop(int seconds)
{
    XServer x;
    PlasmaSession session;
    ChildProgram activities(KACTIVITYMANAGERD);
    ChildProgram shell("plasmashell");
    if (!x.start({"Xvfb", "-screen", "0", "1280x720x24"}) || !x.startWindowManager() || !session.start())
        return false;
    const QString problem = session.showDesktop(activities, shell, x.name, frameNotes());
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return false;
    }
    shell.keepErrors(false);
    measure("desktop shown", shell, seconds);
    ChildProgram window("xev");
    window.start({"-name", "vantrel-cover"}, QProcessEnvironment(), x.name);
    QProcess wmctrl;
    wmctrl.setProcessEnvironment(x.environment());
    const auto fullScreen = [&] {
        wmctrl.start("wmctrl", {"-r", "vantrel-cover", "-b", "add,fullscreen"});
        return wmctrl.waitForFinished(ceiling) && wmctrl.exitCode() == 0;
    };
    int from = shell.errors().size();
    if (!window.process.waitForStarted() || !QTest::qWaitFor(fullScreen, ceiling)
        || PlasmaSession::waitForNote(shell, "paused at frame", from, ceiling) < 0)
        return false;
    measure("desktop covered", shell, seconds);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? QString(argv[1]).toInt() : 15;
    // Status 77: this machine lacks what the run needs.
    if (!QFileInfo(KSCREENLOCKER_GREET).isExecutable() || !QFileInfo(KACTIVITYMANAGERD).isExecutable()) {
        std::fprintf(stderr, "bench skipped: Plasma's greeter or activity manager is not installed\n");
        return 77;
    }
    std::printf("%ld processors, 1280x720, %d s a state\n", ::sysconf(_SC_NPROCESSORS_ONLN), seconds);
    std::printf("| state | CPU | window frames/s | sea frames/s |\n|---|---|---|---|\n");
    for (const char *rate : {"40", "20", "5"}) {
        if (!lockScreen(rate, seconds))
            return 1;
    }
    return coveredDesktop(seconds) ? 0 : 1;
}
