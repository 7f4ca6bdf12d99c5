#include "PlasmaSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <csignal>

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
        && (installed()
            || QFile::link(VANTREL_WALLPAPER_PACKAGE_DIR, pathOf("data/plasma/wallpapers/vantrel")));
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

bool PlasmaSession::installed()
{
    return qEnvironmentVariableIsSet("VANTREL_INSTALLED_PLASMA");
}

QString PlasmaSession::pathOf(const QString &path) const
{
    return dir.filePath(path);
}

bool PlasmaSession::writeConfig(const QString &file, const QString &group, const QString &key,
                                const QString &value) const
{
    QProcess write;
    write.setProcessEnvironment(environment());
    // Plasma's own tool of the toolkit's generation: KDE Frameworks 5 with Qt 5, 6 with Qt 6.
    write.start(QT_VERSION_MAJOR == 5 ? QStringLiteral("kwriteconfig5")
                                      : QStringLiteral("kwriteconfig6"),
                {"--file", file, "--group", group, "--key", key, value});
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
