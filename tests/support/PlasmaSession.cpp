#include "PlasmaSession.h"

#include <QDir>
#include <QFile>

PlasmaSession::PlasmaSession()
{
    if (!dir.isValid())
        return;
    const QDir home(dir.path());
    valid = home.mkpath("config") && home.mkpath("data/plasma/wallpapers") && home.mkpath("cache")
            && home.mkpath("runtime")
            // The runtime directory must be the user's alone, or programs refuse it.
            && QFile::setPermissions(pathOf("runtime"),
                                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
            // The package as the build tree holds it: what the test checks is what it built.
            && QFile::link(VANTREL_WALLPAPER_PACKAGE_DIR, pathOf("data/plasma/wallpapers/vantrel"));
}

QString PlasmaSession::pathOf(const QString &path) const
{
    return dir.filePath(path);
}

bool PlasmaSession::addConfig(const QString &name, const QByteArray &text)
{
    QFile file(pathOf("config/" + name));
    return file.open(QIODevice::Append) && file.write(text) == text.size();
}

QProcessEnvironment PlasmaSession::environment() const
{
    QProcessEnvironment env;
    env.insert("HOME", dir.path());
    env.insert("XDG_CONFIG_HOME", pathOf("config"));
    env.insert("XDG_DATA_HOME", pathOf("data"));
    env.insert("XDG_CACHE_HOME", pathOf("cache"));
    env.insert("XDG_RUNTIME_DIR", pathOf("runtime"));
    env.insert("QML2_IMPORT_PATH", VANTREL_QML_IMPORT_DIR);
    env.insert("QML_IMPORT_PATH", VANTREL_QML_IMPORT_DIR);
    return env;
}

void PlasmaSession::start(ChildProgram &child, const QString &program, const QStringList &arguments,
                          const QString &display, const QProcessEnvironment &extra) const
{
    QProcessEnvironment env = environment();
    for (const QString &name : extra.keys())
        env.insert(name, extra.value(name));
    child.process.setProgram("dbus-run-session");
    child.start(QStringList{"--", program} + arguments, env, display);
}
