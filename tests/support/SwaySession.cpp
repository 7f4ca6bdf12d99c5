/*
 * Runs a headless sway in a temporary directory and drives it through swaymsg. start() writes the
 * configuration, launches the compositor, waits for its sockets and adds outputs until the active
 * ones match the request; the queries and output changes need the socket paths found on the way.
 * Requests go through message(), whose undefined result marks failure, and changes are confirmed
 * by polling activeOutputs(). `outputNames` and `outputRects` run in parallel: an index must mean
 * the same output in both.
 */
#include "SwaySession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <cstdio>

#include <pwd.h>
#include <unistd.h>

namespace {

// The account sway runs under when the test is root.
const char compositorUser[] = "nobody";

void say(const QString &text)
{
    std::fprintf(stderr, "SwaySession: %s\n", qPrintable(text));
}

// Every window (a node with a process) below `node`, noting the output it lies on.
void collectWindows(const QJsonObject &node, const QString &output, qint64 pid,
                    QVector<QJsonObject> *windows)
{
    const QString here = node.value("type").toString() == "output" ? node.value("name").toString()
                                                                   : output;
    // JSON numbers are read as doubles, hence the conversion. A node without a pid reads as 0, so
    // `pid` must be a real process number or plain containers would match.
    if (qint64(node.value("pid").toDouble()) == pid) {
        QJsonObject window = node;
        // The "output" key is added to the copy here; windows in sway's tree do not name their
        // output, which is known only from the ancestors passed on the way down.
        window.insert("output", here);
        windows->append(window);
    }
    // Sway keeps floating windows in a list apart from the tiled ones, so both have to be walked.
    for (const char *children : {"nodes", "floating_nodes"})
        for (const QJsonValue &child : node.value(children).toArray())
            collectWindows(child.toObject(), here, pid, windows);
}

QRect rectOf(const QJsonValue &value)
{
    const QJsonObject r = value.toObject();
    return QRect(r.value("x").toInt(), r.value("y").toInt(), r.value("width").toInt(),
                 r.value("height").toInt());
}

} // namespace

QStringList SwaySession::missingPrograms()
{
    QStringList missing;
    for (const char *program : {"sway", "swaymsg", "grim", "wtype"})
        if (QStandardPaths::findExecutable(program).isEmpty())
            missing << program;
    return missing;
}

bool SwaySession::start(const QVector<QSize> &outputSizes)
{
    if (!dir.isValid() || outputSizes.isEmpty())
        return false;
    // The compositor's runtime directory is its own; the clients' is this process's.
    const QString compositorRuntime = dir.filePath("compositor");
    const QString clientRuntime = dir.filePath("clients");
    QDir().mkdir(compositorRuntime);
    QDir().mkdir(clientRuntime);
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // Others may enter the top directory because sway may run under another account and has to
    // reach its configuration and runtime directory through it. The two runtime directories
    // themselves stay closed to all but their owner.
    QFile::setPermissions(dir.path(), owner | QFile::ReadOther | QFile::ExeOther);
    QFile::setPermissions(compositorRuntime, owner);
    QFile::setPermissions(clientRuntime, owner);

    // The outputs side by side, each in its mode; no X server, nothing else started.
    QByteArray config = "xwayland disable\n";
    int x = 0;
    for (int i = 0; i < outputSizes.size(); ++i) {
        const QSize size = outputSizes.at(i);
        // wlroots numbers its headless outputs from 1 in the order they are created, so the names
        // can be put in the configuration before the outputs exist.
        outputNames << QString("HEADLESS-%1").arg(i + 1);
        outputRects << QRect(QPoint(x, 0), size);
        config += QString("output %1 mode %2x%3 position %4 0\n")
                      .arg(outputNames.last())
                      .arg(size.width())
                      .arg(size.height())
                      .arg(x)
                      .toUtf8();
        // Each output starts where the last one ended: sizes 1920x1080 and 1280x720 lie at x = 0
        // and x = 1920, and layout() is then 3200x1080.
        x += size.width();
    }
    QFile file(dir.filePath("config"));
    if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size())
        return false;
    file.close();
    // Read access for others lets sway open the file when it runs as `compositorUser`; the file
    // still belongs to this process's account.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);

    QProcessEnvironment env = CompositorProcess::compositorEnvironment(compositorRuntime);
    // These make wlroots use virtual outputs, start without input devices and render in software,
    // so neither a display, a seat nor a GPU is needed.
    env.insert("WLR_BACKENDS", "headless");
    env.insert("WLR_LIBINPUT_NO_DEVICES", "1");
    env.insert("WLR_RENDERER", "pixman");
    QString program = "sway";
    QStringList arguments{"-c", file.fileName()};
    if (::geteuid() == 0) {
        const passwd *user = ::getpwnam(compositorUser);
        // The lookup is tested first, since `user` is dereferenced for the chown. The directory
        // must change owner before sway starts, as sway creates its sockets there.
        if (!user
            || ::chown(QFile::encodeName(compositorRuntime).constData(), user->pw_uid, user->pw_gid)
                   != 0) {
            say(QString("cannot hand the runtime directory to %1").arg(compositorUser));
            return false;
        }
        // The account's own home may be missing or not writable, so the directory just handed over
        // serves as home too.
        env.insert("HOME", compositorRuntime);
        env.insert("USER", compositorUser);
        arguments = CompositorProcess::asUser(user->pw_uid, user->pw_gid, program, arguments);
        // `program` may change only after asUser() has been given the name "sway"; the other way
        // round setpriv would be told to run itself.
        program = "setpriv";
    }
    sway.setProcessEnvironment(env);
    sway.setProcessChannelMode(QProcess::ForwardedChannels);
    sway.start(program, arguments);
    // The sockets must be found before the first message(), which takes the path of the IPC socket
    // from what waitForSockets() stores.
    if (!sway.waitForStarted() || !waitForSockets())
        return false;

    // The first output comes with the backend, the others on request; each takes the mode
    // and place the configuration gives its name.
    for (int i = 1; i < outputSizes.size(); ++i)
        if (message({"create_output"}).isUndefined())
            return false;
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && sway.state() == QProcess::Running) {
        const QMap<QString, QRect> active = activeOutputs();
        QVector<QRect> rects;
        for (const QString &name : std::as_const(outputNames))
            rects << active.value(name);
        if (rects == outputRects)
            return true;
        QTest::qWait(50);
    }
    say("the outputs did not appear as configured");
    return false;
}

bool SwaySession::waitForSockets()
{
    // Sway names both sockets once it listens on them.
    const QDir runtime(dir.filePath("compositor"));
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && sway.state() == QProcess::Running) {
        // QDir::System is needed for sockets to be listed at all. The pattern keeps names like
        // wayland-1 and drops wayland-1.lock.
        const QStringList wayland =
            runtime.entryList({"wayland-*"}, QDir::System).filter(QRegularExpression("^wayland-\\d+$"));
        const QStringList ipc = runtime.entryList({"sway-ipc.*.sock"}, QDir::System);
        if (!wayland.isEmpty() && !ipc.isEmpty()) {
            waylandSocket = runtime.filePath(wayland.first());
            ipcSocket = runtime.filePath(ipc.first());
            // A socket's file can exist before sway answers on it, so a version request has to
            // succeed too. Both paths are stored before that, because message() reads them through
            // clientEnvironment().
            if (!message({"-t", "get_version"}).isUndefined())
                return true;
        }
        QTest::qWait(50);
    }
    say("sway did not start listening");
    return false;
}

QProcessEnvironment SwaySession::clientEnvironment() const
{
    QProcessEnvironment env = CompositorProcess::clientEnvironment(dir.filePath("clients"),
                                                                   waylandSocket);
    // swaymsg finds the compositor by this variable; without it, it could miss this sway or reach
    // one the tester is running.
    env.insert("SWAYSOCK", ipcSocket);
    return env;
}

QRect SwaySession::layout() const
{
    QRect all;
    // Uniting with a null rect gives the other rect, so the first output sets the start. Outputs
    // turned off by disableOutput() still count, as their entries are kept.
    for (const QRect &r : outputRects)
        all |= r;
    return all;
}

// Blocks for up to 30 seconds while swaymsg runs. A timeout, a crash, a nonzero exit code and
// output that is not JSON all give Undefined. Callers that go straight on to toArray() or
// toObject() see a failure as an empty answer.
QJsonValue SwaySession::message(const QStringList &arguments) const
{
    QProcess swaymsg;
    swaymsg.setProcessEnvironment(clientEnvironment());
    swaymsg.start("swaymsg", QStringList{"-r"} + arguments);
    if (!swaymsg.waitForFinished(30000) || swaymsg.exitStatus() != QProcess::NormalExit
        || swaymsg.exitCode() != 0)
        return QJsonValue(QJsonValue::Undefined);
    const QJsonDocument answer = QJsonDocument::fromJson(swaymsg.readAllStandardOutput());
    if (answer.isObject())
        return answer.object();
    if (answer.isArray())
        return answer.array();
    return QJsonValue(QJsonValue::Undefined);
}

QStringList SwaySession::inputDevices() const
{
    QStringList types;
    for (const QJsonValue &seat : message({"-t", "get_seats"}).toArray())
        for (const QJsonValue &device : seat.toObject().value("devices").toArray())
            types << device.toObject().value("type").toString();
    // Sorted so that callers can compare the list whatever order sway reports the devices in;
    // duplicates stay, one for each device.
    types.sort();
    return types;
}

QVector<QJsonObject> SwaySession::windowsOf(qint64 pid) const
{
    QVector<QJsonObject> windows;
    collectWindows(message({"-t", "get_tree"}).toObject(), QString(), pid, &windows);
    return windows;
}

QRect SwaySession::contentRect(const QJsonObject &window)
{
    const QRect inside = rectOf(window.value("window_rect"));
    // Sway gives `window_rect` relative to `rect`, which includes the decorations. With `rect` at
    // (100, 50) and a `window_rect` of 400x300 at (2, 20), the content is 400x300 at (102, 70).
    return QRect(rectOf(window.value("rect")).topLeft() + inside.topLeft(), inside.size());
}

QImage SwaySession::grab(const QString &outputName, bool withPointer) const
{
    QProcess grim;
    grim.setProcessEnvironment(clientEnvironment());
    // The closing "-" makes grim write the PNG to standard output, and "-c" draws the pointer into
    // it. Data that does not decode gives a null image, as a failed run does.
    grim.start("grim", QStringList{"-o", outputName} + (withPointer ? QStringList{"-c"} : QStringList())
                           + QStringList{"-"});
    if (!grim.waitForFinished(30000) || grim.exitCode() != 0)
        return QImage();
    return QImage::fromData(grim.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
}

QMap<QString, QRect> SwaySession::activeOutputs() const
{
    QMap<QString, QRect> active;
    for (const QJsonValue &output : message({"-t", "get_outputs"}).toArray()) {
        const QJsonObject o = output.toObject();
        // Disabled outputs are left out here, and disableOutput() relies on that to see that one
        // has gone.
        if (o.value("active").toBool())
            active.insert(o.value("name").toString(), rectOf(o.value("rect")));
    }
    return active;
}

QString SwaySession::addOutput()
{
    const QMap<QString, QRect> before = activeOutputs();
    if (message({"create_output"}).isUndefined())
        return QString();
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && sway.state() == QProcess::Running) {
        const QMap<QString, QRect> now = activeOutputs();
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            // The new output is the one absent both from the earlier snapshot and from the
            // recorded names. The second test keeps a known output that was inactive at the
            // snapshot from being taken for the new one.
            if (!before.contains(it.key()) && !outputNames.contains(it.key())) {
                outputNames << it.key();
                outputRects << it.value();
                return it.key();
            }
        }
        QTest::qWait(50);
    }
    say("the new output did not appear");
    return QString();
}

bool SwaySession::disableOutput(const QString &name)
{
    // An accepted command is not yet a finished change, so the output is polled until it is no
    // longer active.
    if (message({"output", name, "disable"}).isUndefined())
        return false;
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && sway.state() == QProcess::Running) {
        if (!activeOutputs().contains(name))
            return true;
        QTest::qWait(50);
    }
    return false;
}

bool SwaySession::transformOutput(const QString &name, const QString &transform)
{
    const int index = outputNames.indexOf(name);
    if (index < 0 || message({"output", name, "transform", transform}).isUndefined())
        return false;
    // The comparison uses the recorded rect, since by now sway may already have applied the turn.
    // A quarter turn of 1280x720 shows as 720x1280, which is then recorded for layout().
    const QRect before = outputRects.at(index);
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && sway.state() == QProcess::Running) {
        const QRect now = activeOutputs().value(name);
        // A quarter turn swaps the sides; a half turn keeps them.
        if (!now.isEmpty() && (now != before || transform == QLatin1String("180"))) {
            outputRects[index] = now;
            return true;
        }
        QTest::qWait(50);
    }
    return false;
}

void SwaySession::kill()
{
    sway.kill();
    // Waiting lets QProcess notice the end and reap the process, so that its state is no longer
    // Running when this returns within the ten seconds.
    sway.waitForFinished(10000);
}
