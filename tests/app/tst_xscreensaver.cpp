// The program as a module of the real XScreenSaver daemon, on X servers of the test's own:
// the daemon runs it over the whole screen, one process per screen, and ends it on
// deactivation. The daemon refuses to start modules as root, so under root it runs as
// nobody, with a home of its own that lists this program alone.
#include "XServer.h"
#include "XcbClient.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <pwd.h>
#include <unistd.h>

class tst_XScreenSaver : public QObject
{
    Q_OBJECT

private slots:
    void showsTheSeaOverTheScreen();
    void oneModulePerScreen();
};

namespace {

// The daemon with a private home on one display, and the program it runs.
class Daemon
{
public:
    explicit Daemon(const QString &display)
        : display(display)
    {
    }

    ~Daemon()
    {
        if (daemon.state() != QProcess::NotRunning) {
            command("-exit");
            if (!daemon.waitForFinished(5000)) {
                daemon.kill();
                daemon.waitForFinished(3000);
            }
        }
        for (qint64 pid : modules())
            ::kill(pid_t(pid), SIGKILL);
    }

    // The program is the installed one when VANTREL_INSTALLED_MODULE names it, else a copy of
    // the one just built in a directory that the daemon's user may enter.
    bool start()
    {
        if (!dir.isValid())
            return false;
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                              | QFile::ReadGroup | QFile::ExeGroup
                                              | QFile::ReadOther | QFile::ExeOther);
        program = qEnvironmentVariable("VANTREL_INSTALLED_MODULE");
        if (program.isEmpty()) {
            program = dir.filePath("vantrel");
            if (!QFile::copy(VANTREL_EXECUTABLE, program))
                return false;
        }
        const QString home = dir.filePath("home");
        const QString runtime = dir.filePath("home/run");
        if (!QDir().mkpath(runtime))
            return false;
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile settings(home + "/.xscreensaver");
        if (!settings.open(QIODevice::WriteOnly))
            return false;
        // One program, started at once on request and never on its own.
        settings.write("mode:\t\tone\nselected:\t0\ntimeout:\t1:00:00\nlock:\t\tFalse\n"
                       "fade:\t\tFalse\nunfade:\t\tFalse\nsplash:\t\tFalse\n"
                       "dpmsEnabled:\tFalse\n");
        settings.write("programs:\tGL: " + program.toLocal8Bit() + " --root \\n\n");
        settings.close();
        if (::geteuid() == 0) {
            const passwd *nobody = ::getpwnam("nobody");
            if (!nobody)
                return false;
            for (const QString &path : {home, home + "/.xscreensaver", runtime}) {
                if (::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid) != 0)
                    return false;
            }
            user = QStringList{"setpriv", QString("--reuid=%1").arg(nobody->pw_uid),
                               QString("--regid=%1").arg(nobody->pw_gid), "--clear-groups"};
        }
        environment.insert("HOME", home);
        environment.insert("DISPLAY", display);
        environment.insert("PATH", "/usr/bin:/bin");
        environment.insert("XDG_RUNTIME_DIR", runtime);
        environment.insert("LIBGL_ALWAYS_SOFTWARE", "1");
        daemon.setProcessEnvironment(environment);
        daemon.setProcessChannelMode(QProcess::MergedChannels);
        return launch();
    }

    // Ends the daemon and starts it again with the same settings.
    bool restart()
    {
        log();
        said += "(the daemon is started again)\n";
        daemon.kill();
        daemon.waitForFinished(3000);
        return launch();
    }

    // Runs xscreensaver-command with `option`; true when the daemon did what it was asked.
    bool command(const QString &option)
    {
        QProcess p;
        p.setProcessEnvironment(environment);
        p.setProcessChannelMode(QProcess::MergedChannels);
        run(p, {"xscreensaver-command", option});
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // The processes of our program that are running now (zombies are gone already).
    QList<qint64> modules() const
    {
        QList<qint64> pids;
        const QString target = QFileInfo(program).canonicalFilePath();
        for (const QString &entry : QDir("/proc").entryList(QDir::Dirs)) {
            bool isPid = false;
            const qint64 pid = entry.toLongLong(&isPid);
            if (!isPid || target.isEmpty() || QFileInfo("/proc/" + entry + "/exe").symLinkTarget() != target)
                continue;
            QFile stat("/proc/" + entry + "/stat");
            if (stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z "))
                continue;
            pids << pid;
        }
        return pids;
    }

    // Everything the daemon and its modules have said so far.
    QString log()
    {
        said += QString::fromLocal8Bit(daemon.readAll());
        return said;
    }

private:
    bool launch()
    {
        run(daemon, {"xscreensaver", "-no-splash", "-verbose"});
        return daemon.waitForStarted(10000);
    }

    void run(QProcess &p, QStringList command)
    {
        command = user + command;
        p.start(command.takeFirst(), command);
    }

    QString display;
    QTemporaryDir dir;
    QString program;
    QStringList user;
    QProcessEnvironment environment;
    QProcess daemon;
    QString said;
};

// The screen as the X server shows it.
QImage screenImage(const QString &display)
{
    XcbClient x(display.toLocal8Bit());
    const QRect geometry = x.geometryOf(x.root());
    const QByteArray pixels = x.grab(x.root());
    if (geometry.isEmpty() || pixels.size() != geometry.width() * geometry.height() * 4)
        return QImage();
    return QImage(reinterpret_cast<const uchar *>(pixels.constData()), geometry.width(),
                  geometry.height(), QImage::Format_RGB32)
        .copy();
}

// The mean colour of rows `top` to `bottom` (exclusive), across `columns`.
QColor meanColour(const QImage &image, int top, int bottom, QRect columns = QRect())
{
    if (columns.isNull())
        columns = image.rect();
    qint64 r = 0, g = 0, b = 0, n = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = columns.left(); x <= columns.right(); x += 4) {
            const QRgb p = image.pixel(x, y);
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
            ++n;
        }
    }
    return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

// Empty when a 16:9 screen shows the scene: the navy sky high up, the orange glow along the
// horizon a little below the middle, the orange far sea under it and the blue near sea at
// the bottom; otherwise what is amiss.
QString seaProblem(const QImage &image)
{
    if (image.isNull())
        return "no image";
    const int h = image.height();
    const QColor navy = meanColour(image, h * 4 / 100, h * 8 / 100);
    if (!(navy.blue() > navy.red() + 15 && navy.blue() > navy.green() && navy.value() < 110))
        return "sky " + navy.name();
    const QColor glow = meanColour(image, h * 54 / 100, h * 555 / 1000);
    if (!(glow.red() > 180 && glow.red() > glow.blue() + 80))
        return "horizon " + glow.name();
    const QColor farSea = meanColour(image, h * 58 / 100, h * 62 / 100);
    if (!(farSea.red() > farSea.blue() + 40))
        return "far sea " + farSea.name();
    const QColor nearSea = meanColour(image, h * 97 / 100, h);
    if (!(nearSea.blue() > nearSea.red() + 20))
        return "near sea " + nearSea.name();
    return QString();
}

// True once `screen` shows some of the scene: orange glow somewhere, blue sea at the bottom.
bool sceneShown(const QImage &image, const QRect &screen)
{
    if (image.isNull() || !image.rect().contains(screen))
        return false;
    const QColor nearSea = meanColour(image, screen.bottom() - 8, screen.bottom() + 1, screen);
    if (!(nearSea.blue() > nearSea.red() + 20))
        return false;
    for (int y = screen.top(); y <= screen.bottom(); y += 4) {
        const QColor row = meanColour(image, y, y + 1, screen);
        if (row.red() > 180 && row.red() > row.blue() + 80)
            return true;
    }
    return false;
}

// Activates the daemon and waits for `count` modules. The daemon may not listen yet, and one
// that is still settling can let a request pass without blanking: ask again until it shows.
// Now and then the daemon stalls while it sets itself up, before it listens at all: one that
// has shown nothing after 30 s is started afresh, twice at most.
bool activate(Daemon &daemon, int count)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0 && !daemon.restart())
            return false;
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            if (daemon.command("-activate")) {
                QDeadlineTimer answer(10000);
                while (!answer.hasExpired() && !deadline.hasExpired()) {
                    if (daemon.modules().size() == count)
                        return true;
                    QTest::qWait(100);
                }
            } else {
                QTest::qWait(200);
            }
        }
    }
    return false;
}

// Deactivates the daemon; the time until every module has ended, or -1.
qint64 deactivate(Daemon &daemon)
{
    QElapsedTimer clock;
    clock.start();
    if (!daemon.command("-deactivate"))
        return -1;
    while (!daemon.modules().isEmpty()) {
        if (clock.elapsed() > 30000)
            return -1;
        QTest::qWait(10);
    }
    return clock.elapsed();
}

} // namespace

void tst_XScreenSaver::showsTheSeaOverTheScreen()
{
    XServer x;
    QVERIFY(x.start({"Xvfb", "-screen", "0", "1280x720x24"}));
    Daemon daemon(x.name);
    QVERIFY(daemon.start());
    QVERIFY2(activate(daemon, 1), qPrintable(daemon.log()));
    const qint64 module = daemon.modules().first();

    QCOMPARE(waitForWindows(x.name, module, {"1280x720+0+0"}), QStringList{"1280x720+0+0"});
    QString problem;
    QTRY_VERIFY2_WITH_TIMEOUT((problem = seaProblem(screenImage(x.name))).isEmpty(),
                              qPrintable(problem), 30000);

    const qint64 ended = deactivate(daemon);
    // Wanted within a second of the request; the ceiling leaves room for a busy machine.
    qInfo("the module ended %lld ms after the deactivation request", ended);
    QVERIFY2(ended >= 0 && ended < 5000, qPrintable(daemon.log()));
    // Nothing to say on the way, neither from the program nor from Qt.
    QVERIFY2(!daemon.log().contains("vantrel:") && !daemon.log().contains("qt."), qPrintable(daemon.log()));
}

void tst_XScreenSaver::oneModulePerScreen()
{
    // Xephyr with two Xinerama heads, inside the test display.
    XServer x;
    QVERIFY(x.start({"Xephyr", "+xinerama", "-extension", "RANDR", "-screen", "800x600", "-screen", "640x480"},
                    qEnvironmentVariable("DISPLAY")));
    Daemon daemon(x.name);
    QVERIFY(daemon.start());
    QVERIFY2(activate(daemon, 2), qPrintable(daemon.log()));

    // Each process covers a screen of its own.
    const QStringList screens{"640x480+800+0", "800x600+0+0"};
    QStringList covered;
    QDeadlineTimer deadline(30000);
    do {
        covered.clear();
        for (qint64 pid : daemon.modules()) {
            const QStringList windows = windowsOf(x.name, pid);
            covered << (windows.size() == 1 ? windows : QStringList{"several"});
        }
        covered.sort();
        if (covered == screens)
            break;
        QTest::qWait(100);
    } while (!deadline.hasExpired());
    QVERIFY2(covered == screens, qPrintable(covered.join(' ') + '\n' + daemon.log()));
    // And draws the scene there.
    QTRY_VERIFY_WITH_TIMEOUT(sceneShown(screenImage(x.name), QRect(0, 0, 800, 600)), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(sceneShown(screenImage(x.name), QRect(800, 0, 640, 480)), 60000);

    const qint64 ended = deactivate(daemon);
    qInfo("both modules ended %lld ms after the deactivation request", ended);
    QVERIFY2(ended >= 0, qPrintable(daemon.log()));
}

QTEST_MAIN(tst_XScreenSaver)
#include "tst_xscreensaver.moc"
