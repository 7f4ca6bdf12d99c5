#include "PlasmaSession.h"

#include "ScenePicture.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <csignal>

namespace {

// Every wait for a Plasma program here waits for a state, up to this ceiling.
const int ceiling = 120000;

} // namespace

bool PlasmaSession::start()
{
    if (!dir.isValid())
        return false;
    const QDir home(dir.path());
    const bool made =
        home.mkpath("config") && home.mkpath("data/plasma/wallpapers") && home.mkpath("cache")
        && home.mkpath("runtime")
        // The runtime directory must be the user's alone, or programs refuse it.
        && QFile::setPermissions(pathOf("runtime"),
                                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
        // The package as the build tree holds it, so that what is checked is what was built;
        // with VANTREL_INSTALLED_PLASMA set, the one the Debian package installed instead.
        && (installed() || copyPackage());
    if (!made)
        return false;
    // The bus names its address once it listens.
    bus.start({"--session", "--nofork", "--print-address=1"}, environment());
    busAddress = bus.readLine(60000);
    return !busAddress.isEmpty();
}

PlasmaSession::~PlasmaSession()
{
    if (!dir.isValid())
        return;
    // Its processes are those whose environment names its runtime directory.
    const QByteArray mark = "XDG_RUNTIME_DIR=" + QFile::encodeName(pathOf("runtime"));
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QFile environ("/proc/" + entry + "/environ");
        if (number && pid != QCoreApplication::applicationPid() && environ.open(QIODevice::ReadOnly)
            && environ.readAll().split('\0').contains(mark))
            ::kill(pid_t(pid), SIGTERM);
    }
}

bool PlasmaSession::copyPackage() const
{
    // A copy, as an installation makes, not a link: Plasma 6 lists the wallpapers it offers (in
    // its settings dialog) by the metadata files it finds below its folders without following
    // a linked folder, and refuses the files of a package that are links out of it.
    const QString package = pathOf("data/plasma/wallpapers/vantrel");
    const QDir built(VANTREL_WALLPAPER_PACKAGE_DIR);
    QDirIterator it(built.path(), QDir::Files, QDirIterator::Subdirectories);
    bool any = false;
    while (it.hasNext()) {
        const QString file = it.next();
        const QString copy = package + '/' + built.relativeFilePath(file);
        if (!QDir().mkpath(QFileInfo(copy).path()) || !QFile::copy(file, copy))
            return false;
        any = true;
    }
    return any;
}

bool PlasmaSession::installed()
{
    return qEnvironmentVariableIsSet("VANTREL_INSTALLED_PLASMA");
}

QString PlasmaSession::pathOf(const QString &path) const
{
    return dir.filePath(path);
}

bool PlasmaSession::writeConfig(const QString &file, const QStringList &groups, const QString &key,
                                const QString &value) const
{
    QStringList arguments{"--file", file};
    for (const QString &group : groups)
        arguments << "--group" << group;
    // The value after "--": one such as -5 is no option.
    arguments << "--key" << key << "--" << value;
    QProcess write;
    write.setProcessEnvironment(environment());
    // Plasma's own tool of the toolkit's generation: KDE Frameworks 5 with Qt 5, 6 with Qt 6.
    write.start(QT_VERSION_MAJOR == 5 ? QStringLiteral("kwriteconfig5")
                                      : QStringLiteral("kwriteconfig6"),
                arguments);
    return write.waitForFinished(60000) && write.exitStatus() == QProcess::NormalExit
           && write.exitCode() == 0;
}

QProcessEnvironment PlasmaSession::environment() const
{
    QProcessEnvironment env;
    env.insert("HOME", dir.path());
    env.insert("XDG_CONFIG_HOME", pathOf("config"));
    env.insert("XDG_DATA_HOME", pathOf("data"));
    env.insert("XDG_CACHE_HOME", pathOf("cache"));
    env.insert("XDG_RUNTIME_DIR", pathOf("runtime"));
    env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
    if (!installed()) {
        env.insert("QML2_IMPORT_PATH", VANTREL_QML_IMPORT_DIR);
        env.insert("QML_IMPORT_PATH", VANTREL_QML_IMPORT_DIR);
    }
    return env;
}

void PlasmaSession::start(ChildProgram &child, const QStringList &arguments, const QString &display,
                          const QProcessEnvironment &extra) const
{
    QProcessEnvironment env = environment();
    for (const QString &name : extra.keys())
        env.insert(name, extra.value(name));
    child.start(arguments, env, display);
}

QString PlasmaSession::call(const QString &service, const QString &object, const QString &method,
                            const QStringList &arguments) const
{
    QProcess send;
    send.setProcessEnvironment(environment());
    send.start("dbus-send",
               QStringList{"--session", "--print-reply", "--dest=" + service, object, method}
                   + arguments);
    if (!send.waitForFinished(60000) || send.exitStatus() != QProcess::NormalExit
        || send.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(send.readAllStandardOutput());
}

bool PlasmaSession::lock(ChildProgram &greeter, const QString &display, const QProcessEnvironment &extra,
                         const QString &frameRate)
{
    if (!start() || !writeConfig("kscreenlockerrc", {"Greeter"}, "WallpaperPlugin", "vantrel"))
        return false;
    if (!frameRate.isNull()
        && !writeConfig("kscreenlockerrc", {"Greeter", "Wallpaper", "vantrel", "General"}, "FrameRate",
                        frameRate))
        return false;
    greeter.keepErrors();
    start(greeter, {"--testing"}, display, extra);
    // Its one line on standard output; a greeter that fails ends without it.
    for (QString line = greeter.readLine(ceiling); !line.isNull(); line = greeter.readLine(ceiling)) {
        if (line.startsWith("Locked at"))
            return true;
    }
    return false;
}

bool PlasmaSession::evaluate(const QString &script) const
{
    return !call("org.kde.plasmashell", "/PlasmaShell", "org.kde.PlasmaShell.evaluateScript",
                 {"string:" + script})
                .isNull();
}

QString PlasmaSession::showDesktop(ChildProgram &activities, ChildProgram &shell, const QString &display,
                                   const QProcessEnvironment &extra)
{
    // The shell gives up at once without the activity manager, which it does not wait for (nor
    // does the bus start it on demand everywhere).
    start(activities, {}, display, extra);
    if (!activities.process.waitForStarted()
        || !QTest::qWaitFor(
            [&]() {
                return !call("org.kde.ActivityManager", "/ActivityManager",
                             "org.freedesktop.DBus.Peer.Ping")
                            .isNull();
            },
            ceiling))
        return "the activity manager did not come on the bus";
    shell.keepErrors();
    QProcessEnvironment notes = extra;
    // The wallpaper's notes beside the rules asked for.
    const QString rules = extra.value("QT_LOGGING_RULES");
    notes.insert("QT_LOGGING_RULES",
                 (rules.isEmpty() ? QString() : rules + ';') + "vantrel.wallpaper.debug=true");
    start(shell, {"--no-respawn"}, display, notes);
    if (!shell.process.waitForStarted())
        return "no shell";

    // Once the shell is on the bus: the sea on every desktop, and no panel over it.
    if (!QTest::qWaitFor(
            [&]() {
                return shell.process.state() != QProcess::Running
                       || !call("org.kde.plasmashell", "/PlasmaShell", "org.freedesktop.DBus.Peer.Ping")
                               .isNull();
            },
            ceiling)
        || shell.process.state() != QProcess::Running)
        return "the shell did not come on the bus";
    // The script interface may answer before the shell has its desktops: asked again until it
    // takes the script.
    if (!QTest::qWaitFor(
            [&]() {
                return evaluate("var ds = desktops();"
                                "if (ds.length == 0) throw 'no desktop yet';"
                                "for (var i = 0; i < ds.length; ++i) ds[i].wallpaperPlugin = 'vantrel';"
                                "var ps = panels();"
                                "for (var i = 0; i < ps.length; ++i) ps[i].remove();")
                       || shell.process.state() != QProcess::Running;
            },
            ceiling)
        || shell.process.state() != QProcess::Running)
        return "the shell's script interface refused the wallpaper";
    // The wallpaper was loaded, not another: it notes its rate.
    int from = 0;
    const qint64 rate = PlasmaSession::waitForNote(shell, "frame rate", from, ceiling);
    if (rate != 40)
        return QString("the wallpaper noted the frame rate %1, not 40").arg(rate);
    QString problem;
    if (!QTest::qWaitFor(
            [&]() {
                return (problem = ScenePicture::seaBands(ScenePicture::grabDisplay(display))).isEmpty();
            },
            ceiling))
        return problem;
    return QString();
}

qint64 PlasmaSession::waitForNote(ChildProgram &program, const QString &note, int &from, int timeoutMs)
{
    const QRegularExpression line("vantrel\\.wallpaper: " + QRegularExpression::escape(note)
                                  + " (-?\\d+)");
    qint64 number = -1;
    bool found = false;
    // Either way, `found` says what came.
    (void)QTest::qWaitFor(
        [&]() {
            const QString log = QString::fromLocal8Bit(program.errors().mid(from));
            const QRegularExpressionMatch match = line.match(log);
            if (match.hasMatch()) {
                found = true;
                number = match.captured(1).toLongLong();
                from += log.left(match.capturedEnd()).toLocal8Bit().size();
            }
            return found || program.process.state() != QProcess::Running;
        },
        timeoutMs);
    return found ? number : -1;
}

QString PlasmaSession::ownWarnings(const QByteArray &log)
{
    // The package as a user's or the system's Plasma finds it, as the build tree holds it, and
    // the module's files.
    const QStringList ours{"plasma/wallpapers/vantrel/", VANTREL_WALLPAPER_PACKAGE_DIR "/",
                           VANTREL_QML_IMPORT_DIR "/Vantrel/", "qml/Vantrel/"};
    QStringList found;
    for (const QString &line : QString::fromLocal8Bit(log).split('\n')) {
        for (const QString &path : ours) {
            if (line.contains(path)) {
                found << line;
                break;
            }
        }
    }
    return found.join('\n');
}
