// The program as a module of the real XScreenSaver daemon, on X servers of the test's own:
// the daemon runs it over the whole screen, one process per screen, and ends it on
// deactivation. The daemon refuses to start modules as root, so under root it runs as
// nobody, with a home of its own that lists this program alone.
#include "FramePace.h"
#include "ScenePicture.h"
#include "XServer.h"
#include "XdoTool.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>

#include <pwd.h>
#include <unistd.h>

class tst_XScreenSaver : public QObject
{
    Q_OBJECT

private slots:
    void showsTheSeaOverTheScreen();
    void oneModulePerScreen();
    void frameRateAndReadout_data();
    void frameRateAndReadout();
    void enableCommand_data();
    void enableCommand();
    void mateScreenSaver();
};

namespace {

// The running processes (zombies are gone already) of `program` on `display`.
QList<qint64> processesOf(const QString &program, const QString &display)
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
        // XScreenSaver names the screen too (":1.0"); MATE passes the display on as it is.
        QFile environ("/proc/" + entry + "/environ");
        const QByteArray wanted = "DISPLAY=" + display.toLocal8Bit();
        bool onDisplay = false;
        for (const QByteArray &variable :
             environ.open(QIODevice::ReadOnly) ? environ.readAll().split('\0') : QList<QByteArray>())
            onDisplay = onDisplay || variable == wanted || variable.startsWith(wanted + '.');
        if (!onDisplay)
            continue;
        pids << pid;
    }
    return pids;
}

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
        stop();
        // A failure's message keeps only the start of the log; the whole of it is here.
        if (QTest::currentTestFailed())
            qInfo().noquote() << "everything the daemon and its modules said:\n" + log();
        for (qint64 pid : modules())
            ::kill(pid_t(pid), SIGKILL);
    }

    // The program is the installed one when VANTREL_INSTALLED_MODULE names it, else a copy of
    // the one just built in a directory that the daemon's user may enter. `options` follow
    // --root on the programs line, `extra` joins the daemon's environment.
    bool start(const QByteArray &options = QByteArray(),
               const QProcessEnvironment &extra = QProcessEnvironment())
    {
        if (!prepare(extra))
            return false;
        QFile settings(home() + "/.xscreensaver");
        if (!settings.open(QIODevice::WriteOnly))
            return false;
        // One program, started at once on request and never on its own.
        settings.write(basicSettings);
        // The installed module by its bare name, as the README's line has it: the daemon finds it
        // in its own directory of modules. A build's copy lies elsewhere and needs its path.
        const QByteArray name = qEnvironmentVariableIsSet("VANTREL_INSTALLED_MODULE")
                                    ? QFileInfo(program).fileName().toLocal8Bit()
                                    : program.toLocal8Bit();
        settings.write("programs:\tGL: " + name + " --root" + (options.isEmpty() ? "" : " " + options)
                       + " \\n\n");
        settings.close();
        return handOver(settings.fileName()) && launch();
    }

    // The directory, the program and the home, with no settings file yet.
    bool prepare(const QProcessEnvironment &extra = QProcessEnvironment())
    {
        if (!dir.isValid())
            return false;
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                              | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                              | QFile::ExeOther);
        program = qEnvironmentVariable("VANTREL_INSTALLED_MODULE");
        if (program.isEmpty()) {
            program = dir.filePath("vantrel");
            if (!QFile::copy(VANTREL_EXECUTABLE, program))
                return false;
        }
        const QString runtime = dir.filePath("home/run");
        if (!QDir().mkpath(runtime))
            return false;
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (::geteuid() == 0) {
            const passwd *nobody = ::getpwnam("nobody");
            if (!nobody)
                return false;
            owner = nobody;
            user = QStringList{"setpriv", QString("--reuid=%1").arg(nobody->pw_uid),
                               QString("--regid=%1").arg(nobody->pw_gid), "--clear-groups"};
        }
        if (!handOver(home()) || !handOver(runtime))
            return false;
        environment.insert("HOME", home());
        environment.insert("DISPLAY", display);
        environment.insert("PATH", "/usr/bin:/bin");
        environment.insert("XDG_RUNTIME_DIR", runtime);
        environment.insert("LIBGL_ALWAYS_SOFTWARE", "1");
        // A session bus that is not there: without one GTK would start one of its own, with
        // portals and file system services that outlive the test.
        environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir.filePath("no-bus"));
        for (const QString &name : extra.keys())
            environment.insert(name, extra.value(name));
        daemon.setProcessEnvironment(environment);
        daemon.setProcessChannelMode(QProcess::MergedChannels);
        return true;
    }

    // Gives `path` to the daemon's user (when it is not ours).
    bool handOver(const QString &path) const
    {
        return !owner
               || ::lchown(QFile::encodeName(path).constData(), owner->pw_uid, owner->pw_gid) == 0;
    }

    // Runs `command` as the daemon's user, in its environment; the exit code, or -1.
    int runAsUser(const QStringList &command, QByteArray *output = nullptr)
    {
        QProcess p;
        p.setProcessEnvironment(environment);
        p.setProcessChannelMode(QProcess::MergedChannels);
        run(p, command);
        const bool finished = p.waitForFinished(30000);
        if (output)
            *output = p.readAll();
        return finished && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    QString home() const { return dir.filePath("home"); }

    // Settings of a daemon that runs its one program at once on request and never on its own.
    static constexpr const char *basicSettings =
        "mode:\t\tone\nselected:\t0\ntimeout:\t1:00:00\nlock:\t\tFalse\n"
        "fade:\t\tFalse\nunfade:\t\tFalse\nsplash:\t\tFalse\n"
        "dpmsEnabled:\tFalse\n";

    bool launch()
    {
        endNoted = false;
        run(daemon, {"xscreensaver", "-no-splash", "-verbose"});
        return daemon.waitForStarted(10000);
    }

    // Ends the daemon: asked to exit, and ended by signals when it has not gone by the one
    // deadline (on a busy machine it can take seconds). True once it has gone.
    bool stop()
    {
        if (daemon.state() == QProcess::NotRunning)
            return true;
        const QDeadlineTimer deadline(answerTime);
        if (command("-exit", deadline) && daemon.waitForFinished(remaining(deadline)))
            return true;
        log();
        said += "(the daemon did not exit when asked: terminated)\n";
        daemon.terminate();
        if (!daemon.waitForFinished(10000)) {
            daemon.kill();
            daemon.waitForFinished(10000);
        }
        return daemon.state() == QProcess::NotRunning;
    }

    // How long the daemon may take to answer a command and to do what it asks, on a busy
    // machine: the one deadline of every command.
    static constexpr int answerTime = 60000;

    static int remaining(const QDeadlineTimer &deadline)
    {
        return int(std::max<qint64>(deadline.remainingTime(), 0));
    }

    // Runs xscreensaver-command with `option` until the daemon answers, by `deadline`: one that
    // is still setting itself up does not listen yet, and a busy one can answer later than
    // xscreensaver-command waits. True once it has done what it was asked; the log says why not.
    bool command(const QString &option, const QDeadlineTimer &deadline = QDeadlineTimer(answerTime))
    {
        for (;;) {
            QProcess p;
            p.setProcessEnvironment(environment);
            p.setProcessChannelMode(QProcess::MergedChannels);
            run(p, {"xscreensaver-command", option});
            if (p.waitForFinished(remaining(deadline)) && p.exitStatus() == QProcess::NormalExit
                && p.exitCode() == 0)
                return true;
            if (p.state() != QProcess::NotRunning) {
                p.kill();
                p.waitForFinished(10000);
            }
            if (deadline.hasExpired() || daemon.state() == QProcess::NotRunning) {
                log();
                said += QString("(xscreensaver-command %1 went unanswered; it said: %2)\n")
                            .arg(option, QString::fromLocal8Bit(p.readAll()).trimmed());
                return false;
            }
            QTest::qWait(200);
        }
    }

    // The processes of our program that are running now (zombies are gone already).
    QList<qint64> modules() const { return processesOf(program, display); }

    // Everything the daemon and its modules have said so far, and how the daemon ended.
    QString log()
    {
        said += QString::fromLocal8Bit(daemon.readAll());
        if (daemon.state() == QProcess::NotRunning && !endNoted) {
            endNoted = true;
            said += daemon.exitStatus() == QProcess::NormalExit
                        ? QString("(the daemon exited with status %1)\n").arg(daemon.exitCode())
                        : QString("(the daemon ended by a signal)\n");
        }
        return said;
    }

    QString program;
    QStringList user;
    QProcessEnvironment environment;
    QProcess daemon;

private:
    void run(QProcess &p, QStringList command)
    {
        command = user + command;
        p.start(command.takeFirst(), command);
    }

    QString display;
    QTemporaryDir dir;
    const passwd *owner = nullptr;
    QString said;
    bool endNoted = false;
};

// Pixels of `area` that are nearly white, and nearly black.
QPair<int, int> whiteAndBlack(const QImage &image, const QRect &area)
{
    int white = 0, black = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            white += std::min({qRed(p), qGreen(p), qBlue(p)}) >= 235;
            black += std::max({qRed(p), qGreen(p), qBlue(p)}) <= 30;
        }
    }
    return {white, black};
}

// True when the frame-rate readout, white text on a black shadow, sits in the lower-left
// corner of a screen of the sea, and nothing like it in the lower-right one.
bool readoutShown(const QImage &image)
{
    if (image.isNull())
        return false;
    const QSize corner(image.width() / 4, image.height() / 6);
    const QPair<int, int> left = whiteAndBlack(
        image, QRect(QPoint(0, image.height() - corner.height()), corner));
    const QPair<int, int> right = whiteAndBlack(
        image, QRect(QPoint(image.width() - corner.width(), image.height() - corner.height()), corner));
    return left.first > 50 && left.second > 50 && right.second == 0;
}

// Activates the daemon and waits for `count` modules, by one deadline. One that is still
// settling can let a request pass without blanking: it is asked again until they show.
bool activate(Daemon &daemon, int count)
{
    const QDeadlineTimer deadline(Daemon::answerTime);
    while (!deadline.hasExpired() && daemon.command("-activate", deadline)) {
        QDeadlineTimer shown(10000);
        while (!shown.hasExpired() && !deadline.hasExpired()) {
            if (daemon.modules().size() == count)
                return true;
            QTest::qWait(100);
        }
    }
    return false;
}

// Deactivates the daemon; the time until every module has ended, or -1. The daemon is asked
// until it has answered (a daemon that has deactivated says so), and the modules must have
// gone by the same deadline.
qint64 deactivate(Daemon &daemon)
{
    QElapsedTimer clock;
    clock.start();
    const QDeadlineTimer deadline(Daemon::answerTime);
    const bool answered = daemon.command("-deactivate", deadline);
    QList<qint64> running = daemon.modules();
    while (answered && !running.isEmpty() && !deadline.hasExpired()) {
        QTest::qWait(10);
        running = daemon.modules();
    }
    if (answered && running.isEmpty())
        return clock.elapsed();
    QStringList pids;
    for (qint64 pid : running)
        pids << QString::number(pid);
    qWarning("%lld ms after the deactivation request: %s; modules still running: %s", clock.elapsed(),
             answered ? "answered" : "never answered", qPrintable(pids.join(' ')));
    return -1;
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

    QCOMPARE(XdoTool::waitForWindows(module, {"1280x720+0+0"}, x.name), QStringList{"1280x720+0+0"});
    QString problem;
    QTRY_VERIFY2_WITH_TIMEOUT(
        (problem = ScenePicture::seaBands(ScenePicture::grabDisplay(x.name))).isEmpty(),
        qPrintable(problem), 30000);

    const qint64 ended = deactivate(daemon);
    // Neither the manual page nor the README promises a time for this end, so none is held
    // here: the figure is noted, and deactivate()'s ceiling only tells an end from a hang.
    qInfo("the module ended %lld ms after the deactivation request", ended);
    QVERIFY2(ended >= 0, qPrintable(daemon.log()));
    // Nothing to say on the way, neither from the program nor from Qt.
    QVERIFY2(!daemon.log().contains("vantrel:") && !daemon.log().contains("qt."),
             qPrintable(daemon.log()));
}

void tst_XScreenSaver::oneModulePerScreen()
{
    // Xephyr with two Xinerama heads, inside the test display.
    XServer x;
    QVERIFY(x.start(
        {"Xephyr", "+xinerama", "-extension", "RANDR", "-screen", "800x600", "-screen", "640x480"},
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
            const QStringList windows = XdoTool::windowsOf(pid, x.name);
            covered << (windows.size() == 1 ? windows : QStringList{"several"});
        }
        covered.sort();
        if (covered == screens)
            break;
        QTest::qWait(100);
    } while (!deadline.hasExpired());
    QVERIFY2(covered == screens, qPrintable(covered.join(' ') + '\n' + daemon.log()));
    // And draws the scene there.
    QTRY_VERIFY_WITH_TIMEOUT(
        ScenePicture::sceneShown(ScenePicture::grabDisplay(x.name), QRect(0, 0, 800, 600)), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(
        ScenePicture::sceneShown(ScenePicture::grabDisplay(x.name), QRect(800, 0, 640, 480)), 60000);

    const qint64 ended = deactivate(daemon);
    qInfo("both modules ended %lld ms after the deactivation request", ended);
    QVERIFY2(ended >= 0, qPrintable(daemon.log()));
}

void tst_XScreenSaver::frameRateAndReadout_data()
{
    // What the session asks Qt for; the daemon hands the module an X window whatever it is.
    QTest::addColumn<QString>("platform");
    QTest::addColumn<int>("delay"); // 0: none given, the default of 25000
    QTest::addColumn<QString>("screen");
    // As the settings program writes the "Frame rate" slider at its lowest and "Show frame rate".
    QTest::newRow("X11, slowest") << QString() << 100000 << "1280x720";
    QTest::newRow("Wayland asked for, slowest") << "wayland" << 100000 << "1280x720";
    // On a small screen frames come cheap, so the default cap of 40 a second is what holds them.
    QTest::newRow("X11, default") << QString() << 0 << "640x360";
}

void tst_XScreenSaver::frameRateAndReadout()
{
    QFETCH(QString, platform);
    QFETCH(int, delay);
    QFETCH(QString, screen);
    XServer x;
    QVERIFY(x.start({"Xvfb", "-screen", "0", screen + "x24"}));
    Daemon daemon(x.name);
    // Mesa counts the frames the module shows, once a second, into a file; nothing is drawn.
    QTemporaryDir counts;
    QVERIFY(counts.isValid());
    QFile::setPermissions(counts.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                             | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    QProcessEnvironment extra;
    extra.insert("GALLIUM_HUD", "fps");
    extra.insert("GALLIUM_HUD_VISIBLE", "false");
    extra.insert("GALLIUM_HUD_PERIOD", "1");
    extra.insert("GALLIUM_HUD_DUMP_DIR", counts.path());
    if (!platform.isEmpty())
        extra.insert("QT_QPA_PLATFORM", platform);
    QVERIFY(daemon.start((delay ? "--delay " + QByteArray::number(delay) + " " : QByteArray()) + "--fps",
                         extra));
    QVERIFY2(activate(daemon, 1), qPrintable(daemon.log()));
    const qint64 module = daemon.modules().first();
    const QString geometry = screen + "+0+0";
    QCOMPARE(XdoTool::waitForWindows(module, {geometry}, x.name), QStringList{geometry});
    QString problem;
    QTRY_VERIFY2_WITH_TIMEOUT(
        (problem = ScenePicture::seaBands(ScenePicture::grabDisplay(x.name))).isEmpty(),
        qPrintable(problem), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(readoutShown(ScenePicture::grabDisplay(x.name)), 30000);

    // No more frames in a sample of a second than the delay allows. Only the upper bound holds
    // on a busy machine.
    const auto samples = [&] {
        QFile file(counts.filePath("fps"));
        return file.open(QIODevice::ReadOnly)
                   ? QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts)
                   : QStringList();
    };
    QTRY_VERIFY_WITH_TIMEOUT(samples().size() >= 6, 60000);
    const QStringList values = samples();
    const int interval = delay ? delay : 25000;
    const double allowed = FramePace::allowed(interval / 1000.0, 1000);
    qInfo("frames a second with a delay of %d: %s", interval, qPrintable(values.join(' ')));
    for (const QString &value : values.mid(1)) {
        bool ok = false;
        const double fps = value.toDouble(&ok);
        QVERIFY2(ok && fps <= allowed, qPrintable(values.join(' ')));
    }

    QVERIFY2(deactivate(daemon) >= 0, qPrintable(daemon.log()));
    QVERIFY2(!daemon.log().contains("vantrel:") && !daemon.log().contains("qt."),
             qPrintable(daemon.log()));
}

void tst_XScreenSaver::enableCommand_data()
{
    // How ~/.xscreensaver comes about, and whether vantrel-enable can add Vantrel to it.
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("changes");
    QTest::newRow("written by xscreensaver-settings") << "settings" << true;
    QTest::newRow("comments and odd blanks") << "odd" << true;
    QTest::newRow("none") << "none" << true;
    QTest::newRow("a link") << "link" << true;
    QTest::newRow("in a read-only directory") << "read-only" << false;
    QTest::newRow("not understood") << "garbage" << false;
}

void tst_XScreenSaver::enableCommand()
{
    QFETCH(QString, file);
    QFETCH(bool, changes);
    XServer x;
    QVERIFY(x.start({"Xvfb", "-screen", "0", "1280x720x24"}));
    Daemon daemon(x.name);
    QVERIFY(daemon.prepare());
    // The command beside the program, as the package installs it.
    QString enable = qEnvironmentVariable("VANTREL_INSTALLED_ENABLE");
    if (enable.isEmpty()) {
        enable = QFileInfo(daemon.program).dir().filePath("vantrel-enable");
        QVERIFY(QFile::copy(VANTREL_ENABLE_EXECUTABLE, enable));
    }
    const QString home = daemon.home();
    QString path = home + "/.xscreensaver";
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(name);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size()
               && (f.close(), daemon.handOver(name));
    };
    const auto read = [](const QString &name) {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    };
    if (file == "settings") {
        // The settings program writes the file anew once a setting changes: here the program
        // chosen in its list, one step down.
        QVERIFY(write(path, Daemon::basicSettings));
        // With the daemon running and answering, or the settings program would first offer
        // to start it.
        QVERIFY(daemon.launch());
        QVERIFY2(daemon.command("-version"), qPrintable(daemon.log()));
        QProcess settings;
        settings.setProcessEnvironment(daemon.environment);
        QStringList command = daemon.user + QStringList{"xscreensaver-settings"};
        settings.start(command.takeFirst(), command);
        QVERIFY(settings.waitForStarted());
        // Its main window; setpriv ran it in its own process.
        const qulonglong window = XdoTool::waitForWindow(settings.processId(), "^XScreenSaver", 30000,
                                                         x.name);
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(
            (XdoTool::call({"windowfocus", "--sync", QString::number(window), "key", "Down"}, x.name),
             read(path).startsWith("# XScreenSaver Preferences File")),
            30000);
        settings.kill();
        settings.waitForFinished(5000);
        // Started afresh below, with nothing on the screen from before.
        QVERIFY2(daemon.stop(), qPrintable(daemon.log()));
    } else if (file == "odd") {
        QVERIFY(write(path,
                      "! set by hand\n   # the mode\nmode:  one  \nselected:2\n\n"
                      "lock:\tFalse   \ntimeout:1:00:00\nfade: False\nunfade:False\nsplash: False\n"
                      "programs:   qix -root \\n\\\n\t\t- maze -root \\n  \n"
                      "*dpmsEnabled:\tFalse"));
    } else if (file == "link") {
        QVERIFY(QDir(home).mkdir("dotfiles"));
        QVERIFY(daemon.handOver(home + "/dotfiles"));
        QVERIFY(write(home + "/dotfiles/xscreensaver", Daemon::basicSettings));
        QVERIFY(QFile::link("dotfiles/xscreensaver", path));
        QVERIFY(daemon.handOver(path));
        path = home + "/dotfiles/xscreensaver";
    } else if (file == "read-only") {
        QVERIFY(write(path, QByteArray(Daemon::basicSettings) + "programs: qix -root \\n\n"));
        QVERIFY(QFile::setPermissions(home, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther
                                                | QFile::ExeOther));
    } else if (file == "garbage") {
        QVERIFY(write(path, QByteArray(Daemon::basicSettings) + "this line is no setting\n"));
    }
    // The mode bits as they are, whoever asks.
    const auto mode = [](const QString &name) {
        return QFile::permissions(name) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    };
    const bool existed = QFileInfo::exists(path);
    if (existed)
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QByteArray before = existed ? read(path) : QByteArray();
    const QStringList homeBefore = QDir(home).entryList(QDir::AllEntries | QDir::Hidden
                                                        | QDir::NoDotAndDotDot);

    QByteArray said;
    const int exitCode = daemon.runAsUser({enable}, &said);
    qInfo("vantrel-enable said: %s", said.trimmed().constData());
    if (!changes) {
        QCOMPARE(exitCode, 1);
        QVERIFY2(said.startsWith("vantrel-enable: ") && said.count('\n') == 1, said.constData());
        QCOMPARE(read(path), before);
        // Nothing left behind either: no backup, no half-written file.
        QCOMPARE(QDir(home).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 homeBefore);
        return;
    }
    QCOMPARE(exitCode, 0);
    const QByteArray after = read(path);
    // Every byte as before, and one entry more: the program's path and --root.
    int same = 0;
    while (same < before.size() && before.at(same) == after.at(same))
        ++same;
    int sameAtEnd = 0;
    while (sameAtEnd < before.size() - same
           && before.at(before.size() - 1 - sameAtEnd) == after.at(after.size() - 1 - sameAtEnd))
        ++sameAtEnd;
    QCOMPARE(same + sameAtEnd, before.size());
    const QByteArray insertion = after.mid(same, after.size() - same - sameAtEnd);
    QByteArray added = insertion;
    const QByteArray entry = QFileInfo(daemon.program).canonicalFilePath().toLocal8Bit() + " --root";
    QVERIFY2(added.contains(entry), added.constData());
    added.replace(entry, "")
        .replace("programs:", "")
        .replace("GL:", "")
        .replace("\\n", "")
        .replace("\\\n", "");
    QVERIFY2(added.trimmed().isEmpty(), added.constData());
    if (existed) {
        QCOMPARE(read(path + ".bak"), before);
        QCOMPARE(mode(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        QCOMPARE(mode(path + ".bak"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    }
    if (file == "link")
        QCOMPARE(QFileInfo(home + "/.xscreensaver").symLinkTarget(),
                 QFileInfo(path).canonicalFilePath());
    // A second time changes nothing.
    QCOMPARE(daemon.runAsUser({enable}), 0);
    QCOMPARE(read(path), after);

    // The daemon runs Vantrel from the file, told to show that one alone. It puts the programs
    // of its own list that the file lacks after those of the file.
    QByteArray chosen = after;
    const int programs = chosen.indexOf("programs:");
    const QByteArray index = QByteArray::number(
        chosen.mid(programs, chosen.indexOf(entry) - programs).count("\\n"));
    for (const QByteArray &setting : {QByteArray("mode:\t\tone"), "selected:\t" + index}) {
        const QByteArray name = setting.left(setting.indexOf(':') + 1);
        const QRegularExpressionMatch match =
            QRegularExpression("(^|\n)" + name + "[ \t]*\\w+").match(chosen);
        if (match.hasMatch())
            chosen.replace(match.captured(0).toLatin1(), match.captured(1).toLatin1() + setting);
        else
            chosen += setting + "\n";
    }
    QVERIFY(write(path, chosen));
    QVERIFY(daemon.launch());
    QVERIFY2(activate(daemon, 1), qPrintable(daemon.log().right(3000)));
    QString problem;
    QTRY_VERIFY2_WITH_TIMEOUT(
        (problem = ScenePicture::seaBands(ScenePicture::grabDisplay(x.name))).isEmpty(),
        qPrintable(problem), 30000);
    QVERIFY2(deactivate(daemon) >= 0, qPrintable(daemon.log()));

    // --remove takes it out again, byte for byte.
    QCOMPARE(daemon.runAsUser({enable, "--remove"}), 0);
    const QByteArray without = QByteArray(chosen).replace(insertion, QByteArray());
    QCOMPARE(read(path), without.isEmpty() ? QByteArray("(unreadable)") : without);
}

void tst_XScreenSaver::mateScreenSaver()
{
    // MATE runs modules only from XScreenSaver's directory, as its entry names them.
    const QString module = "/usr/libexec/xscreensaver/vantrel";
    if (qEnvironmentVariable("VANTREL_INSTALLED_MODULE") != module)
        QSKIP("needs the installed package (scripts/debian.sh runs this test with it)");
    XServer x;
    QVERIFY(x.start({"Xvfb", "-screen", "0", "1280x720x24"}));
    // A session of its own: a home, a runtime directory and a D-Bus session bus.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QVERIFY(QDir(home.path()).mkdir("run"));
    QFile::setPermissions(home.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env;
    env.insert("HOME", home.path());
    env.insert("DISPLAY", x.name);
    env.insert("PATH", "/usr/bin:/bin");
    env.insert("XDG_RUNTIME_DIR", home.filePath("run"));
    env.insert("XDG_CURRENT_DESKTOP", "MATE");
    env.insert("LIBGL_ALWAYS_SOFTWARE", "1");
    // No file system or accessibility services for a session that needs neither.
    env.insert("GIO_USE_VFS", "local");
    env.insert("NO_AT_BRIDGE", "1");
    QProcess bus;
    bus.setProcessEnvironment(env);
    bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    QVERIFY(bus.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(bus.canReadLine(), 10000);
    env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromLatin1(bus.readLine()).trimmed());
    const auto run = [&](const QStringList &command) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(command.first(), command.mid(1));
        return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    // Its own settings: this screen saver alone, no lock.
    QVERIFY(run({"gsettings", "set", "org.mate.screensaver", "mode", "single"}));
    QVERIFY(run({"gsettings", "set", "org.mate.screensaver", "themes", "['screensavers-vantrel']"}));
    QVERIFY(run({"gsettings", "set", "org.mate.screensaver", "lock-enabled", "false"}));
    QProcess saver;
    saver.setProcessEnvironment(env);
    saver.setProcessChannelMode(QProcess::MergedChannels);
    saver.start("mate-screensaver", {"--no-daemon"});
    QVERIFY(saver.waitForStarted());
    const auto cleanUp = qScopeGuard([&] {
        saver.kill();
        saver.waitForFinished(5000);
        bus.kill();
        bus.waitForFinished(5000);
    });

    // It may not listen yet: asked until the module runs.
    QDeadlineTimer deadline(60000);
    while (processesOf(module, x.name).isEmpty() && !deadline.hasExpired()) {
        run({"mate-screensaver-command", "--activate"});
        QTest::qWait(500);
    }
    QCOMPARE(processesOf(module, x.name).size(), 1);
    QString problem;
    QTRY_VERIFY2_WITH_TIMEOUT(
        (problem = ScenePicture::seaBands(ScenePicture::grabDisplay(x.name))).isEmpty(),
        qPrintable(problem + '\n' + saver.readAll()), 30000);
    QVERIFY(run({"mate-screensaver-command", "--deactivate"}));
    QTRY_VERIFY_WITH_TIMEOUT(processesOf(module, x.name).isEmpty(), 30000);
    QCOMPARE(saver.state(), QProcess::Running);
}

QTEST_MAIN(tst_XScreenSaver)
#include "tst_xscreensaver.moc"
